<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">
<TITLE>Moving average model details - #NutsName# - #StatCropName# - #TargetYear#</TITLE>
</HEAD>
<BODY BGCOLOR="#FFFFFF">
<H2>Moving average model details</H2>
<TABLE BORDER="0" CELLSPACING="0" CELLPADDING="2">
<TR><TD WIDTH="160">Region</TD><TD><B>#NutsName#</B> (#NutsCode#)</TD></TR>
<TR><TD>Crop</TD><TD><B>#StatCropName#</B> (#StatCropNo#)</TD></TR>
<TR><TD>Dekad</TD><TD>#DekadAsString# (dekad #Decade#)</TD></TR>
<TR><TD>Period</TD><TD>#StartYear# - #EndYear#, #NumIncludedYears# years used</TD></TR>
<TR><TD>Target year</TD><TD><B>#TargetYear#</B></TD></TR>
<TR><TD>Excluded years</TD><TD>#ExcludedYears#</TD></TR>
<TR><TD>Model</TD><TD><B>#ModelType#</B></TD></TR>
<TR><TD>Years</TD><TD>year offset #YearOffset#, transform of the years: #TransformType#</TD></TR>
</TABLE>

<H3>Summary statistics</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TD WIDTH="340">Root mean squared error for prediction</TD><TD ALIGN="right" WIDTH="90">#RMSQ_ERR_PRED#</TD></TR>
<TR><TD>Windows used (time trend: observations of the fit)</TD><TD ALIGN="right">#NUM_WINDOWS_USED#</TD></TR>
<TR><TD>Modelling efficiency</TD><TD ALIGN="right">#MODEL_EFF#</TD></TR>
<TR><TD><B>Prediction for #TargetYear#</B></TD><TD ALIGN="right"><B>#PRED#</B></TD></TR>
<TR><TD>Years averaged for the prediction (time trend: observations)</TD><TD ALIGN="right">#PRED_WINDOW_SIZE#</TD></TR>
<TR><TD>Standard error of prediction</TD><TD ALIGN="right">#STD_ERR_PRED_NEW#</TD></TR>
<TR><TD>Time trend for #TargetYear# (time trend only)</TD><TD ALIGN="right">#TREND_FOR_TARGET_YR#</TD></TR>
<TR><TD>Moving average for #TargetYear# (moving average only)</TD><TD ALIGN="right">#SUM_OF_CONTRIBUTIONS#</TD></TR>
</TABLE>

<H3>Coefficients</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Term</TH><TH>Estimate</TH></TR>
%TAB("Coefficients")%
</TABLE>
<P>#TrendYears#</P>
%TAB("Prediction")%

<H3>Graphs</H3>
<TABLE BORDER="0" CELLSPACING="6" CELLPADDING="0">
<TR><TD><IMG SRC="graph1.bmp" WIDTH="325" HEIGHT="250" ALT="Observed and fitted values vs Year"></TD>
<TD><IMG SRC="graph14.bmp" WIDTH="325" HEIGHT="250" ALT="Observed vs Fitted"></TD></TR>
<TR><TD><IMG SRC="graph2.bmp" WIDTH="325" HEIGHT="250" ALT="Residuals vs Fitted"></TD>
<TD><IMG SRC="graph4.bmp" WIDTH="325" HEIGHT="250" ALT="Residuals vs Year"></TD></TR>
</TABLE>
%TAB("graph3")%

<H3>Case statistics</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH>Year</TH><TH>Observed</TH><TH>Fitted</TH><TH>Residual</TH></TR>
%TAB("CaseStats")%
</TABLE>

<H3>Values shown in the graphs</H3>
<TABLE BORDER="0" CELLSPACING="8" CELLPADDING="0">
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="3">Observed and fitted values vs Year</TH></TR>
<TR><TH>Year</TH><TH>Observed</TH><TH>Fitted</TH></TR>
%TAB("graph1")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="3">Observed vs Fitted</TH></TR>
<TR><TH>Year</TH><TH>Fitted</TH><TH>Observed</TH></TR>
%TAB("graph14")%
</TABLE>
</TD>
</TR>
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Residuals vs Fitted</TH></TR>
<TR><TH>Fitted</TH><TH>Residual</TH></TR>
%TAB("graph2")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Residuals vs Year</TH></TR>
<TR><TH>Year</TH><TH>Residual</TH></TR>
%TAB("graph4")%
</TABLE>
</TD>
</TR>
</TABLE>
</BODY>
</HTML>

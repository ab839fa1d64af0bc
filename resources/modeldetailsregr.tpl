<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">
<TITLE>Regression model details - #NutsName# - #StatCropName# - #TargetYear#</TITLE>
</HEAD>
<BODY BGCOLOR="#FFFFFF">
<H2>Regression model details</H2>
<TABLE BORDER="0" CELLSPACING="0" CELLPADDING="2">
<TR><TD WIDTH="160">Region</TD><TD><B>#NutsName#</B> (#NutsCode#)</TD></TR>
<TR><TD>Crop</TD><TD><B>#StatCropName#</B> (#StatCropNo#)</TD></TR>
<TR><TD>Dekad</TD><TD>#DekadAsString# (dekad #Decade#)</TD></TR>
<TR><TD>Period</TD><TD>#StartYear# - #EndYear#, #NumIncludedYears# years used</TD></TR>
<TR><TD>Target year</TD><TD><B>#TargetYear#</B></TD></TR>
<TR><TD>Excluded years</TD><TD>#ExcludedYears#</TD></TR>
<TR><TD>Time trend</TD><TD>#Timetrend# (year offset #YearOffset#, transform of the years: #TransformType#)</TD></TR>
<TR><TD VALIGN="top">Indicators</TD><TD>#IndicatorName#</TD></TR>
</TABLE>

<H3>Summary statistics</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TD WIDTH="300">R-squared (%)</TD><TD ALIGN="right" WIDTH="90">#RSQ#</TD></TR>
<TR><TD>Adjusted R-squared (%)</TD><TD ALIGN="right">#RSQ_ADJ#</TD></TR>
<TR><TD>Corrected Mallows Cp</TD><TD ALIGN="right">#MALLOWS_CP#</TD></TR>
<TR><TD>Residual standard deviation</TD><TD ALIGN="right">#RES_STD_DEV#</TD></TR>
<TR><TD>Residual degrees of freedom</TD><TD ALIGN="right">#RES_DF#</TD></TR>
<TR><TD>Root mean squared error for prediction</TD><TD ALIGN="right">#RMSQ_ERR_PRED#</TD></TR>
<TR><TD>Maximum VIF of indicators</TD><TD ALIGN="right">#MAX_VAR_INFL_FACT#</TD></TR>
<TR><TD><B>Prediction for #TargetYear#</B></TD><TD ALIGN="right"><B>#PRED#</B></TD></TR>
<TR><TD>Standard error of prediction for mean</TD><TD ALIGN="right">#STD_ERR_PRED_MEAN#</TD></TR>
<TR><TD>Standard error of prediction</TD><TD ALIGN="right">#STD_ERR_PRED_NEW#</TD></TR>
</TABLE>

<H3>Coefficients</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Term</TH><TH>Estimate</TH><TH>Std. error</TH><TH>t-value</TH><TH>p-value</TH><TH>VIF</TH></TR>
%TAB("Coefficients")%
</TABLE>

<H3>Prediction intervals for '#ShortTargetYear#</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH>Confidence</TH><TH>Quantile</TH><TH>Lower bound</TH><TH>Prediction</TH><TH>Upper bound</TH></TR>
%TAB("ConfIntervals")%
</TABLE>

<H3>Graphs</H3>
<TABLE BORDER="0" CELLSPACING="6" CELLPADDING="0">
<TR><TD><IMG SRC="graph1.bmp" WIDTH="325" HEIGHT="250" ALT="Observed and fitted values vs Year"></TD>
<TD><IMG SRC="graph14.bmp" WIDTH="325" HEIGHT="250" ALT="Observed vs Fitted"></TD></TR>
<TR><TD><IMG SRC="graph2.bmp" WIDTH="325" HEIGHT="250" ALT="Residuals vs Fitted"></TD>
<TD><IMG SRC="graph3.bmp" WIDTH="325" HEIGHT="250" ALT="Normal probability plot"></TD></TR>
<TR><TD><IMG SRC="graph4.bmp" WIDTH="325" HEIGHT="250" ALT="Residuals vs Year"></TD>
<TD><IMG SRC="graph5.bmp" WIDTH="325" HEIGHT="250" ALT="Leverage vs Year"></TD></TR>
<TR><TD><IMG SRC="graph6.bmp" WIDTH="325" HEIGHT="250" ALT="Influence on Prediction vs Year"></TD><TD></TD></TR>
</TABLE>

<H3>Case statistics</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH>Year</TH><TH>Observed</TH><TH>Fitted</TH><TH>Residual</TH><TH>Leverage</TH><TH>Influence on prediction</TH></TR>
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
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Residuals vs Fitted</TH></TR>
<TR><TH>Fitted</TH><TH>Residual</TH></TR>
%TAB("graph2")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Normal probability plot</TH></TR>
<TR><TH>Normal score</TH><TH>Std. residual</TH></TR>
%TAB("graph3")%
</TABLE>
</TD>
</TR>
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Residuals vs Year</TH></TR>
<TR><TH>Year</TH><TH>Residual</TH></TR>
%TAB("graph4")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Leverage vs Year</TH></TR>
<TR><TH>Year</TH><TH>Leverage</TH></TR>
%TAB("graph5")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Influence on Prediction vs Year</TH></TR>
<TR><TH>Year</TH><TH>Influence</TH></TR>
%TAB("graph6")%
</TABLE>
</TD>
<TD></TD>
</TR>
</TABLE>
</BODY>
</HTML>

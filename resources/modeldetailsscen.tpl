<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">
<TITLE>Scenario model details - #NutsName# - #StatCropName# - #TargetYear#</TITLE>
</HEAD>
<BODY BGCOLOR="#FFFFFF">
<H2>Scenario model details</H2>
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

<H3>Model</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TD WIDTH="380">Model</TD><TD ALIGN="right" WIDTH="150"><B>#ModelType#</B></TD></TR>
<TR><TD>Principal components used (at least #MinPCompCount#)</TD><TD ALIGN="right">#NumCompsUsed#</TD></TR>
<TR><TD>Variance explained by them (%)</TD><TD ALIGN="right">#PercTotalExplVariance#</TD></TR>
<TR><TD>Variance to explain at least (%)</TD><TD ALIGN="right">#MinExplVariance#</TD></TR>
<TR><TD>Cut-off distance</TD><TD ALIGN="right">#CutoffD1#</TD></TR>
<TR><TD>Similar years needed for a hindcast</TD><TD ALIGN="right">#MinSimYears#</TD></TR>
<TR><TD>Years before the target year (at least #MinObs#)</TD><TD ALIGN="right">#NumObs#</TD></TR>
</TABLE>

<H3>Forecast for #TargetYear#</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TD WIDTH="380"><B>Prediction for #TargetYear#</B></TD><TD ALIGN="right" WIDTH="150"><B>#PRED#</B></TD></TR>
<TR><TD>Trend for #TargetYear#</TD><TD ALIGN="right">#TREND_FOR_TARGET_YR#</TD></TR>
<TR><TD>Contribution of the similar years</TD><TD ALIGN="right">#SUM_OF_CONTRIBUTIONS#</TD></TR>
<TR><TD>Pessimistic prediction</TD><TD ALIGN="right">#PRED_PESSIM#</TD></TR>
<TR><TD>Optimistic prediction</TD><TD ALIGN="right">#PRED_OPTIM#</TD></TR>
<TR><TD>Root mean squared error for prediction</TD><TD ALIGN="right">#RMSQ_ERR_PRED#</TD></TR>
<TR><TD>Standard error of prediction</TD><TD ALIGN="right">#STD_ERR_PRED_NEW#</TD></TR>
<TR><TD>R-squared (%)</TD><TD ALIGN="right">#RSQ#</TD></TR>
<TR><TD>Residual standard deviation of the trend</TD><TD ALIGN="right">#RES_STD_DEV#</TD></TR>
<TR><TD>Residual degrees of freedom of the trend</TD><TD ALIGN="right">#RES_DF#</TD></TR>
</TABLE>

<H3>Similar years</H3>
<TABLE BORDER="0" CELLSPACING="0" CELLPADDING="2">
<TR><TD WIDTH="380">Similar years of #TargetYear# (#NumSimYears#)</TD><TD><B>#SimilarYears#</B></TD></TR>
<TR><TD>Largest distance to #TargetYear#</TD><TD>#HighestTolDist1#</TD></TR>
<TR><TD>Largest distance in the hindcasts</TD><TD>#HighestTolDist2#</TD></TR>
</TABLE>
<P>Trend residuals (observed minus trend) of the years before #TargetYear#:</P>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Years</TH><TH>Number</TH><TH>Smallest</TH><TH>Mean</TH><TH>Largest</TH></TR>
<TR><TD>Similar years</TD><TD ALIGN="right">#NumSim#</TD><TD ALIGN="right">#MinSim#</TD><TD ALIGN="right">#AvgSim#</TD><TD ALIGN="right">#MaxSim#</TD></TR>
<TR><TD>Other years</TD><TD ALIGN="right">#NumOther#</TD><TD ALIGN="right">#MinOther#</TD><TD ALIGN="right">#AvgOther#</TD><TD ALIGN="right">#MaxOther#</TD></TR>
</TABLE>
<P>The prediction: the trend plus the contributions of the similar years.</P>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Year</TH><TH>Distance</TH><TH>Weight</TH><TH>Residual</TH><TH>Contribution</TH></TR>
%TAB("Prediction")%
</TABLE>

<H3>Trend coefficients</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Term</TH><TH>Estimate</TH><TH>Std. error</TH><TH>t-value</TH><TH>p-value</TH><TH>VIF</TH></TR>
%TAB("Coefficients")%
</TABLE>

<H3>Graphs</H3>
%TAB("graph10")%
<TABLE BORDER="0" CELLSPACING="6" CELLPADDING="0">
<TR><TD><IMG SRC="graph7.bmp" WIDTH="325" HEIGHT="250" ALT="Observed and fitted values vs Year"></TD>
<TD><IMG SRC="graph15.bmp" WIDTH="325" HEIGHT="250" ALT="Observed vs Fitted"></TD></TR>
<TR><TD><IMG SRC="graph8.bmp" WIDTH="325" HEIGHT="250" ALT="Residuals vs Fitted"></TD>
<TD><IMG SRC="graph10.bmp" WIDTH="325" HEIGHT="250" ALT="Scree plot"></TD></TR>
<TR><TD><IMG SRC="graph11.bmp" WIDTH="325" HEIGHT="250" ALT="Scores of factors 1 and 2"></TD>
<TD><IMG SRC="graph12.bmp" WIDTH="325" HEIGHT="250" ALT="Scores of factors 3 and 2"></TD></TR>
<TR><TD VALIGN="top"><IMG SRC="graph13.bmp" WIDTH="325" HEIGHT="250" ALT="Scores of factors 1 and 3"></TD>
<TD VALIGN="top"><IMG SRC="graph9.bmp" ALT="Dendrogram of the years"></TD></TR>
</TABLE>

<H3>Case statistics</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
%TAB("CaseStats")%
</TABLE>

<H3>Hindcasts of the years before #TargetYear#</H3>
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="3">
<TR><TH ALIGN="left">Year</TH><TH ALIGN="left">Similar years</TH><TH>Largest distance</TH></TR>
%TAB("JackknifingResults")%
</TABLE>

<H3>Principal components</H3>
<TABLE BORDER="0" CELLSPACING="8" CELLPADDING="0">
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="3">Explained variance</TH></TR>
<TR><TH>Component</TH><TH>Own (%)</TH><TH>Cumulative (%)</TH></TR>
%TAB("ExplainedVariance")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="31">Loadings</TH></TR>
%TAB("Loadings")%
</TABLE>
</TD>
</TR>
</TABLE>
%TAB("CompStats")%
<TABLE BORDER="0" CELLSPACING="8" CELLPADDING="0">
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="31">Factor scores</TH></TR>
%TAB("graph11")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="31">Indicator values clustered in the dendrogram</TH></TR>
%TAB("graph9")%
</TABLE>
</TD>
</TR>
</TABLE>

<H3>Values shown in the graphs</H3>
<TABLE BORDER="0" CELLSPACING="8" CELLPADDING="0">
<TR>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="3">Observed and fitted values vs Year</TH></TR>
<TR><TH>Year</TH><TH>Observed</TH><TH>Fitted</TH></TR>
%TAB("graph7")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="3">Observed vs Fitted</TH></TR>
<TR><TH>Year</TH><TH>Fitted</TH><TH>Observed</TH></TR>
%TAB("graph15")%
</TABLE>
</TD>
<TD VALIGN="top">
<TABLE BORDER="1" CELLSPACING="0" CELLPADDING="2">
<TR><TH COLSPAN="2">Residuals vs Fitted</TH></TR>
<TR><TH>Fitted</TH><TH>Residual</TH></TR>
%TAB("graph8")%
</TABLE>
</TD>
</TR>
</TABLE>
</BODY>
</HTML>

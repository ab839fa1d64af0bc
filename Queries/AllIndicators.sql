-- Every indicator with its code, name, rank and desired sign, by name.
SELECT n.INDICATOR_CODE AS IndicatorCode, n.INDICATOR_NAME AS IndicatorName, n.INDICATOR_RANK AS IndicatorRank, n.DESIRED_SIGN AS DesiredSign
FROM INDICATORS n
ORDER BY n.INDICATOR_NAME

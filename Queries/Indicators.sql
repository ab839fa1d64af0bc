-- Indicators whose write protection is among #WriteProtected# (a list of quoted flags), by name.
SELECT n.INDICATOR_CODE AS IndicatorCode, n.INDICATOR_NAME AS IndicatorName, n.INDICATOR_RANK AS IndicatorRank, n.DESIRED_SIGN AS DesiredSign
FROM INDICATORS n
WHERE n.WRITE_PROTECTED IN (#WriteProtected#)
ORDER BY n.INDICATOR_NAME

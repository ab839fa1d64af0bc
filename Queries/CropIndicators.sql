-- Indicators with values per crop whose write protection is among #WriteProtected#, by name.
SELECT n.INDICATOR_CODE AS IndicatorCode, n.INDICATOR_NAME AS IndicatorName, n.INDICATOR_RANK AS IndicatorRank, n.DESIRED_SIGN AS DesiredSign
FROM INDICATORS n
WHERE n.WRITE_PROTECTED IN (#WriteProtected#)
AND EXISTS (SELECT 1 FROM CROP_INDICATOR_DATA c WHERE c.INDICATOR_CODE = n.INDICATOR_CODE)
ORDER BY n.INDICATOR_NAME

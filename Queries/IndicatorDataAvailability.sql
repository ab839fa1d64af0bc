-- One row per indicator, by name: its years with a value in the period, excluded years left out (NumYears 0: none). Each indicator's values are sought by region, crop, indicator and dekad along the tables' keys (CROSS JOIN keeps the indicators outermost; its conditions stand in WHERE, as CROSS JOIN takes no ON in standard SQL), not read from every row of the region.
SELECT #NutsCode# AS NutsCode, #StatCropNo# AS StatCropNo, n.INDICATOR_CODE AS IndicatorCode, n.INDICATOR_NAME AS IndicatorName, #DekadInYear# AS DekadInYear, MIN(v.IND_YEAR) AS StartYear, MAX(v.IND_YEAR) AS EndYear, COUNT(v.IND_YEAR) AS NumYears
FROM INDICATORS n
LEFT JOIN (
SELECT k.INDICATOR_CODE, c.IND_YEAR
FROM INDICATORS k
CROSS JOIN CROP_INDICATOR_DATA c
WHERE c.REG_MAP_ID = #NutsCode#
AND c.STAT_CROP_NO = #StatCropNo#
AND c.INDICATOR_CODE = k.INDICATOR_CODE
AND c.DECADE = #DekadInYear#
AND c.IND_YEAR BETWEEN #StartYear# AND #EndYear#
AND c.IND_YEAR NOT IN (#ExcludedYears#)
AND c.INDICATOR_VALUE IS NOT NULL
UNION ALL
SELECT k.INDICATOR_CODE, i.IND_YEAR
FROM INDICATORS k
CROSS JOIN INDICATOR_DATA i
WHERE i.REG_MAP_ID = #NutsCode#
AND i.INDICATOR_CODE = k.INDICATOR_CODE
AND i.DECADE = #DekadInYear#
AND i.IND_YEAR BETWEEN #StartYear# AND #EndYear#
AND i.IND_YEAR NOT IN (#ExcludedYears#)
AND i.INDICATOR_VALUE IS NOT NULL
) v ON v.INDICATOR_CODE = n.INDICATOR_CODE
GROUP BY n.INDICATOR_CODE, n.INDICATOR_NAME
ORDER BY n.INDICATOR_NAME

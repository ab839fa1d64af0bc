-- Values of one indicator (crop-specific or for all crops) for a region, crop and dekad over a period, by year.
SELECT c.REG_MAP_ID AS NutsCode, c.STAT_CROP_NO AS StatCropNo, c.INDICATOR_CODE AS IndicatorCode, c.DECADE AS Decade, c.INCLUDED AS Included, c.IND_YEAR AS "Year", c.INDICATOR_VALUE AS IndicatorValue
FROM CROP_INDICATOR_DATA c
WHERE c.REG_MAP_ID = #NutsCode#
AND c.STAT_CROP_NO = #StatCropNo#
AND c.INDICATOR_CODE = '#IndicatorCode#'
AND c.DECADE = #DekadInYear#
AND c.IND_YEAR BETWEEN #StartYear# AND #EndYear#
AND c.INDICATOR_VALUE IS NOT NULL
UNION ALL
SELECT i.REG_MAP_ID, #StatCropNo#, i.INDICATOR_CODE, i.DECADE, i.INCLUDED, i.IND_YEAR, i.INDICATOR_VALUE
FROM INDICATOR_DATA i
WHERE i.REG_MAP_ID = #NutsCode#
AND i.INDICATOR_CODE = '#IndicatorCode#'
AND i.DECADE = #DekadInYear#
AND i.IND_YEAR BETWEEN #StartYear# AND #EndYear#
AND i.INDICATOR_VALUE IS NOT NULL
ORDER BY 6

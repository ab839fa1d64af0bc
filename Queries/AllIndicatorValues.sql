-- The stored values of an indicator in one dekad, in all regions and years; values for all crops when there are any, else those of the crop.
SELECT i.REG_MAP_ID AS NutsCode, #StatCropNo# AS StatCropNo, i.INDICATOR_CODE AS IndicatorCode, i.DECADE AS Decade, i.INCLUDED AS Included, i.IND_YEAR AS "Year", i.INDICATOR_VALUE AS IndicatorValue
FROM INDICATOR_DATA i
WHERE i.INDICATOR_CODE = '#IndicatorCode#' AND i.DECADE = #DekadInYear# AND i.INDICATOR_VALUE IS NOT NULL
UNION ALL
SELECT c.REG_MAP_ID, c.STAT_CROP_NO, c.INDICATOR_CODE, c.DECADE, c.INCLUDED, c.IND_YEAR, c.INDICATOR_VALUE
FROM CROP_INDICATOR_DATA c
WHERE c.INDICATOR_CODE = '#IndicatorCode#' AND c.STAT_CROP_NO = #StatCropNo# AND c.DECADE = #DekadInYear# AND c.INDICATOR_VALUE IS NOT NULL
AND NOT EXISTS (SELECT 1 FROM INDICATOR_DATA x WHERE x.INDICATOR_CODE = '#IndicatorCode#')
ORDER BY 1, 6

-- The stored values of an indicator multiplied by the days of their dekads (SEASON_INFO), under the new code, by region, year and dekad; values for all crops when there are any, else those of the crop.
SELECT i.REG_MAP_ID AS NutsCode, #StatCropNo# AS StatCropNo, '#NewCode#' AS IndicatorCode, i.DECADE AS Decade, i.INCLUDED AS Included, i.IND_YEAR AS "Year", i.INDICATOR_VALUE * e.NUMDAYS AS IndicatorValue
FROM INDICATOR_DATA i JOIN SEASON_INFO e ON e.DEKAD_NO = i.DECADE
WHERE i.INDICATOR_CODE = '#IndicatorCode#' AND i.INDICATOR_VALUE IS NOT NULL
UNION ALL
SELECT c.REG_MAP_ID, c.STAT_CROP_NO, '#NewCode#', c.DECADE, c.INCLUDED, c.IND_YEAR, c.INDICATOR_VALUE * e.NUMDAYS
FROM CROP_INDICATOR_DATA c JOIN SEASON_INFO e ON e.DEKAD_NO = c.DECADE
WHERE c.INDICATOR_CODE = '#IndicatorCode#' AND c.STAT_CROP_NO = #StatCropNo# AND c.INDICATOR_VALUE IS NOT NULL
AND NOT EXISTS (SELECT 1 FROM INDICATOR_DATA x WHERE x.INDICATOR_CODE = '#IndicatorCode#')
ORDER BY 1, 6, 4

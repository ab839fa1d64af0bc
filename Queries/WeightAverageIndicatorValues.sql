-- Per region and year, the number of the listed dekads with a stored value of an indicator and the mean of those values multiplied by the days of their dekads (SEASON_INFO); values for all crops when there are any, else those of the crop.
SELECT i.REG_MAP_ID AS NutsCode, #CropNo# AS StatCropNo, '#IndicatorCode#' AS IndicatorCode, #Decade# AS Decade, COUNT(i.INDICATOR_VALUE) AS Included, i.IND_YEAR AS "Year", AVG(i.INDICATOR_VALUE * e.NUMDAYS) AS IndicatorValue
FROM INDICATOR_DATA i JOIN SEASON_INFO e ON e.DEKAD_NO = i.DECADE
WHERE i.INDICATOR_CODE = '#IndicatorCode#' AND i.DECADE IN (#Period#) AND i.INDICATOR_VALUE IS NOT NULL
GROUP BY i.REG_MAP_ID, i.IND_YEAR
UNION ALL
SELECT c.REG_MAP_ID, #CropNo#, '#IndicatorCode#', #Decade#, COUNT(c.INDICATOR_VALUE), c.IND_YEAR, AVG(c.INDICATOR_VALUE * e.NUMDAYS)
FROM CROP_INDICATOR_DATA c JOIN SEASON_INFO e ON e.DEKAD_NO = c.DECADE
WHERE c.INDICATOR_CODE = '#IndicatorCode#' AND c.STAT_CROP_NO = #CropNo# AND c.DECADE IN (#Period#) AND c.INDICATOR_VALUE IS NOT NULL
AND NOT EXISTS (SELECT 1 FROM INDICATOR_DATA x WHERE x.INDICATOR_CODE = '#IndicatorCode#')
GROUP BY c.REG_MAP_ID, c.IND_YEAR
ORDER BY 1, 6

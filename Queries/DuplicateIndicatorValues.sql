-- Indicator values stored in both indicator tables for the same region, dekad and year.
SELECT c.REG_MAP_ID AS NutsCode, c.STAT_CROP_NO AS StatCropNo, c.INDICATOR_CODE AS IndicatorCode, c.DECADE AS Decade, c.INCLUDED AS Included, c.IND_YEAR AS "Year", c.INDICATOR_VALUE AS IndicatorValue
FROM CROP_INDICATOR_DATA c
INNER JOIN INDICATOR_DATA i
ON i.REG_MAP_ID = c.REG_MAP_ID AND i.INDICATOR_CODE = c.INDICATOR_CODE AND i.DECADE = c.DECADE AND i.IND_YEAR = c.IND_YEAR
ORDER BY c.INDICATOR_CODE, c.REG_MAP_ID, c.IND_YEAR, c.DECADE

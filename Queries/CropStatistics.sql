-- Official statistics of a crop in a region over a period, by ascending year.
SELECT s.STAT_CROP_NO AS StatCropNo, s.REG_MAP_ID AS NutsCode, s.INCLUDED AS Included, s.CROP_YEAR AS "Year", s.CULTIVATED_AREA AS CultivatedArea, s.OFFICIAL_YIELD AS OfficialYield
FROM STAT_REGION s
WHERE s.REG_MAP_ID = #NutsCode#
AND s.STAT_CROP_NO = #StatCropNo#
AND s.CROP_YEAR BETWEEN #StartYear# AND #EndYear#
ORDER BY s.CROP_YEAR

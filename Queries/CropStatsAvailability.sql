-- The span of years with an official yield of a crop in a region, and how many included years with a yield are not excluded.
SELECT s.REG_MAP_ID AS NutsCode, s.STAT_CROP_NO AS StatCropNo, MIN(s.CROP_YEAR) AS StartYear, MAX(s.CROP_YEAR) AS EndYear, (SELECT COUNT(*) FROM STAT_REGION c WHERE c.REG_MAP_ID = #NutsCode# AND c.STAT_CROP_NO = #StatCropNo# AND c.OFFICIAL_YIELD IS NOT NULL AND c.INCLUDED <> 0 AND c.CROP_YEAR NOT IN (#ExcludedYears#)) AS NumYears
FROM STAT_REGION s
WHERE s.REG_MAP_ID = #NutsCode#
AND s.STAT_CROP_NO = #StatCropNo#
AND s.OFFICIAL_YIELD IS NOT NULL
GROUP BY s.REG_MAP_ID, s.STAT_CROP_NO

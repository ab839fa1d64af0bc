-- The stored exclusions of a region and crop, with their reasons, by year.
SELECT e.REG_MAP_ID AS NutsCode, e.STAT_CROP_NO AS StatCropNo, e.EXCL_YEAR AS "Year", e.REASON AS Reason
FROM STAT_REGION_EXCLUSIONS e
WHERE e.REG_MAP_ID = :NutsCode
AND e.STAT_CROP_NO = :StatCropNo
ORDER BY e.EXCL_YEAR

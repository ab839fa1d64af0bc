-- Removes the stored exclusion of a year of a region and crop (its key, one row per year).
DELETE FROM STAT_REGION_EXCLUSIONS
WHERE REG_MAP_ID = :NutsCode
AND STAT_CROP_NO = :StatCropNo
AND EXCL_YEAR = :Year

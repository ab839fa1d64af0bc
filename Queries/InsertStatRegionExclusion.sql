-- Stores the exclusion of a year of a region and crop with its reason.
INSERT INTO STAT_REGION_EXCLUSIONS (REG_MAP_ID, STAT_CROP_NO, EXCL_YEAR, REASON)
VALUES (:NutsCode, :StatCropNo, :Year, :Reason)

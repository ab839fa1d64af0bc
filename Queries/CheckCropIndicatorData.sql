-- The number of stored values of one crop that a new value of the same region, crop, indicator, dekad and year would duplicate.
SELECT COUNT(*) FROM CROP_INDICATOR_DATA c
WHERE c.REG_MAP_ID = :NutsCode AND c.STAT_CROP_NO = :StatCropNo AND c.INDICATOR_CODE = :IndicatorCode AND c.DECADE = :Decade AND c.IND_YEAR = :Year

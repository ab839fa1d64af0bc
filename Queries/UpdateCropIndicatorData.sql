-- Replaces the stored value of a region, crop, indicator, dekad and year in place (the key's index is left as it is).
UPDATE CROP_INDICATOR_DATA SET INCLUDED = :Included, INDICATOR_VALUE = :IndicatorValue
WHERE REG_MAP_ID = :NutsCode AND STAT_CROP_NO = :StatCropNo AND INDICATOR_CODE = :IndicatorCode AND DECADE = :Decade AND IND_YEAR = :Year

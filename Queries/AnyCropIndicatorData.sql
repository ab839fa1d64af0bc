-- The number of values of one indicator stored per crop.
SELECT COUNT(*) FROM CROP_INDICATOR_DATA c WHERE c.INDICATOR_CODE = :IndicatorCode

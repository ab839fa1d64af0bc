-- The number of values of one indicator stored for all crops.
SELECT COUNT(*) FROM INDICATOR_DATA i WHERE i.INDICATOR_CODE = :IndicatorCode

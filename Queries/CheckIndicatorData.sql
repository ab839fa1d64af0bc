-- The number of stored values for all crops that a new value of the same region, indicator, dekad and year would duplicate.
SELECT COUNT(*) FROM INDICATOR_DATA i
WHERE i.REG_MAP_ID = :NutsCode AND i.INDICATOR_CODE = :IndicatorCode AND i.DECADE = :Decade AND i.IND_YEAR = :Year

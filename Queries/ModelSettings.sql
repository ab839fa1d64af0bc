-- Settings of every saved run of one analysis kind for a region and crop, the rows of a run together.
SELECT r.RUN_ID, r.NUTS_CODE AS REG_MAP_ID, r.STAT_CROP_NO, r.DECADE, r.ANALYSIS, s.DESCRIPTION, s.STRVALUE, s.NUMVALUE
FROM RUN r
INNER JOIN MODEL_SETTINGS s ON s.RUN_ID = r.RUN_ID
WHERE r.NUTS_CODE = :NutsCode
AND r.STAT_CROP_NO = :StatCropNo
AND r.ANALYSIS = :Analysis
ORDER BY r.RUN_ID

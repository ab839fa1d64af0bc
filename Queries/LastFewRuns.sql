-- The runs saved from run LastRunId on, in the order of their ids.
SELECT r.RUN_ID, r.NUTS_CODE, r.STAT_CROP_NO, r.DECADE, r.ANALYSIS, r.TARGET_YEAR
FROM RUN r
WHERE r.RUN_ID >= :LastRunId
ORDER BY r.RUN_ID

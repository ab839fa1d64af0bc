-- Who saved a run, its description, time stamp, target year and forecast.
SELECT r.RUN_ID, u.STRVALUE AS Username, d.STRVALUE AS Description, CAST(r.RUN_CODE AS VARCHAR(20)) AS "Timestamp", r.TARGET_YEAR, f.FORECASTED_YIELD
FROM RUN r
LEFT JOIN MODEL_SETTINGS u ON u.RUN_ID = r.RUN_ID AND u.DESCRIPTION = 'Username'
LEFT JOIN MODEL_SETTINGS d ON d.RUN_ID = r.RUN_ID AND d.DESCRIPTION = 'Description'
LEFT JOIN FOREYIELD_HIS_REGION f ON f.RUN_ID = r.RUN_ID
WHERE r.RUN_ID = :RunId

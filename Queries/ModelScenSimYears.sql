-- Similar years of a saved scenario model, in the order they were saved.
SELECT y.RUN_ID, y.SIMILAR_YEAR, y.EUCLID_DISTANCE
FROM MODEL_SCEN_SIM_YEARS y
WHERE y.RUN_ID = :RunId

-- The indicators of a saved model, in the order they were saved.
SELECT m.RUN_ID, m.INDICATOR_CODE, m.MODEL_COEF, m.COEF_TVALUE, m.COEF_PVALUE
FROM MODEL_INCL_INDICATORS m
WHERE m.RUN_ID = :RunId

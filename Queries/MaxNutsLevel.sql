-- The deepest NUTS level of the regions.
SELECT MAX(r.NUTS_LEVEL)
FROM REGION r

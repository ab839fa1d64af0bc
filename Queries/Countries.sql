-- The areas of NUTS level 0.
SELECT r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName, r.NUTS_LEVEL AS NutsLevel, '' AS ParentCode, r.NUTS_CODE AS RegCode
FROM REGION r
WHERE r.NUTS_LEVEL = 0
ORDER BY r.NUTS_NAME

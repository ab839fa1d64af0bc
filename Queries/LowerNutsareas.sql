-- The areas of level NutsLevel below the area ParentNuts; ParentCode is the REG_MAP_ID of the parent.
SELECT r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName, r.NUTS_LEVEL AS NutsLevel, CAST(p.REG_MAP_ID AS VARCHAR(10)) AS ParentCode, r.NUTS_CODE AS RegCode
FROM REGION r, REGION p
WHERE p.REG_MAP_ID = :ParentNuts
AND r.PARENT_CODE = p.NUTS_CODE
AND r.NUTS_LEVEL = :NutsLevel
ORDER BY r.NUTS_NAME

-- The areas of level NutsLevel that share the parent of area NutsCode, the area itself included;
-- ParentCode is the REG_MAP_ID of the parent (empty for a top area).
SELECT r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName, r.NUTS_LEVEL AS NutsLevel, COALESCE(CAST(p.REG_MAP_ID AS VARCHAR(10)), '') AS ParentCode, r.NUTS_CODE AS RegCode
FROM REGION a, REGION r LEFT JOIN REGION p ON p.NUTS_CODE = r.PARENT_CODE
WHERE a.REG_MAP_ID = :NutsCode
AND r.NUTS_LEVEL = :NutsLevel
AND (r.PARENT_CODE = a.PARENT_CODE OR (r.PARENT_CODE IS NULL AND a.PARENT_CODE IS NULL) OR r.REG_MAP_ID = a.REG_MAP_ID)
ORDER BY r.NUTS_NAME

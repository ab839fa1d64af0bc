-- One area; ParentCode is the REG_MAP_ID of the parent (empty for a top area).
SELECT r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName, r.NUTS_LEVEL AS NutsLevel, COALESCE(CAST(p.REG_MAP_ID AS VARCHAR(10)), '') AS ParentCode, r.NUTS_CODE AS RegCode
FROM REGION r LEFT JOIN REGION p ON p.NUTS_CODE = r.PARENT_CODE
WHERE r.REG_MAP_ID = :NutsCode

-- Every region; parents sort before their children by the NUTS code.
SELECT r.REG_MAP_ID AS Id, r.REG_MAP_ID AS NutsCode, r.NUTS_NAME AS NutsName, r.NUTS_CODE AS RegCode
FROM REGION r
ORDER BY r.NUTS_CODE

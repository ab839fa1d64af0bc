-- The sowing, flowering and maturity dekads of a crop in an area.
SELECT k.STAT_CROP_NO AS StatCropNo, CAST(k.REG_MAP_ID AS VARCHAR(10)) AS NutsCode, k.SOWING AS Sowing, k.FLOWERING AS Flowering, k.MATURITY AS Maturity
FROM CROP_CALENDAR k
WHERE k.REG_MAP_ID = :NutsCode
AND k.STAT_CROP_NO = :StatCropNo

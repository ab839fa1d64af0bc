-- Every statistical crop.
SELECT c.STAT_CROP_NO AS StatCropNo, c.STAT_CROP_NAME AS StatCropName
FROM STAT_CROP c
ORDER BY c.STAT_CROP_NO

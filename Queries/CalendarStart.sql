-- The month abbreviation (JAN ... DEC) with which the agricultural year begins.
SELECT a.START_MONTH
FROM AGRICULTURAL_YEAR a

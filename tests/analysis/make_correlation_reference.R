# Produces CorrelationReference.h: the correlations that the correlation window shows for the demo
# selection region 8 (Aalvik Coast), soft wheat (crop 1), dekad 15, 1990-2019 with 2003 excluded,
# computed with R from the demo database. Variables: the yield, the eight demo indicators and the
# year. Trend correction 0: cor() of the variables; 1 and 2: cor() of their residuals after
# lm(v ~ t) and lm(v ~ t + I(t^2)), t = year - 1980 (the partial correlations given the trend).
# The scenario analysis correlates the indicators over those years and the target year 2020.
# Run from this folder, the demo database built:
#   Rscript make_correlation_reference.R ../../build/bin/demo/Korvana.db > CorrelationReference.h
options(digits = 17)
db <- commandArgs(trailingOnly = TRUE)[1]
q <- function(sql) read.csv(pipe(sprintf("sqlite3 -csv -header '%s' \"%s\"", db, sql)))

years <- setdiff(1990:2019, 2003)
stats <- q("SELECT CROP_YEAR, OFFICIAL_YIELD FROM STAT_REGION WHERE REG_MAP_ID = 8 AND STAT_CROP_NO = 1")
codes <- c("RAIN", "TAVG", "RAD", "CWB", "NDVI", "PBIOM", "WBIOM", "SMI")
values <- q(paste("SELECT INDICATOR_CODE, IND_YEAR, INDICATOR_VALUE FROM CROP_INDICATOR_DATA",
                  "WHERE REG_MAP_ID = 8 AND STAT_CROP_NO = 1 AND DECADE = 15 UNION ALL",
                  "SELECT INDICATOR_CODE, IND_YEAR, INDICATOR_VALUE FROM INDICATOR_DATA",
                  "WHERE REG_MAP_ID = 8 AND DECADE = 15"))
x <- data.frame(yield = stats$OFFICIAL_YIELD[match(years, stats$CROP_YEAR)])
scenario <- data.frame(row.names = c(years, 2020))
for (code in codes) {
  v <- values[values$INDICATOR_CODE == code, ]
  x[[code]] <- v$INDICATOR_VALUE[match(years, v$IND_YEAR)]
  scenario[[code]] <- v$INDICATOR_VALUE[match(c(years, 2020), v$IND_YEAR)]
}
stopifnot(!anyNA(x), !anyNA(scenario))
t <- years - 1980

emit <- function(name, m) {
  cat(sprintf("inline constexpr double %s[%d][%d] = {\n", name, nrow(m), ncol(m)))
  for (i in seq_len(nrow(m)))
    cat(sprintf("    {%s},\n", paste(sprintf("%.17g", m[i, ]), collapse = ", ")))
  cat("};\n")
}
cat("// Made by make_correlation_reference.R from the demo database; do not edit.\n#pragma once\n\n")
cat("namespace correlationref {\n\n")
cat(sprintf("// Rows and columns: %s.\n", paste(c("yield", codes, "year"), collapse = ", ")))
emit("kNoTrend", cor(cbind(x, year = years)))
cat(sprintf("// Rows and columns: %s.\n", paste(c("yield", codes), collapse = ", ")))
emit("kLinearTrend", cor(sapply(x, function(v) residuals(lm(v ~ t)))))
emit("kQuadraticTrend", cor(sapply(x, function(v) residuals(lm(v ~ t + I(t^2))))))
cat(sprintf("// Rows and columns: %s.\n", paste(codes, collapse = ", ")))
emit("kScenario", cor(scenario))
cat("\n}  // namespace correlationref\n")

# Writes StatsReference.h: reference values for the principal component and cluster tests.
# Run from this folder: Rscript make_stats_reference.R > StatsReference.h
suppressPackageStartupMessages(library(cluster))
set.seed(20261221)

fmt <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
emit <- function(name, x) cat(sprintf("inline constexpr double %s[] = {%s};\n", name, fmt(x)))

# Twelve years of five indicators, two of them related, rounded as indicator values are.
n <- 12
base <- rnorm(n, 20, 5)
X <- round(cbind(base, 0.6 * base + rnorm(n, 0, 2), rnorm(n, 3, 1), runif(n, 0, 10),
                 -0.3 * base + rnorm(n, 0, 1)), 2)
pca <- prcomp(X, scale. = TRUE)

# Nine points in three dimensions, continuous so that no two distances tie.
Y <- round(matrix(runif(27, 0, 10), ncol = 3), 3)
d <- dist(Y)

cat("#pragma once\n// Produced by make_stats_reference.R with R ", R.version$major, ".", R.version$minor,
    " and the cluster package; do not edit.\n\n", sep = "")
cat("namespace stats_reference {\n\n")
cat(sprintf("inline constexpr int kPcaRows = %d, kPcaColumns = %d;\n", nrow(X), ncol(X)))
cat("// Row by row.\n")
emit("kPcaData", t(X))
cat("// prcomp(scale. = TRUE): variance shares of the components, then the rotation column by column.\n")
emit("kPcaShares", pca$sdev^2 / sum(pca$sdev^2))
emit("kPcaRotation", pca$rotation)
cat(sprintf("\ninline constexpr int kClusterRows = %d, kClusterColumns = %d;\n", nrow(Y), ncol(Y)))
emit("kClusterData", t(Y))
cat("// hclust heights in merge order on Euclidean distances.\n")
for (m in c("single", "complete", "ward.D", "mcquitty", "average")) {
  emit(sprintf("kHclust_%s", gsub("\\.", "", m)), hclust(d, method = m)$height)
}
cat("// agnes(method = \"flexible\", par.method = alpha) heights, sorted (the rule is monotone).\n")
for (a in c(0.625, 0.8)) {
  emit(sprintf("kAgnesFlexible_%03d", round(a * 1000)),
       sort(agnes(Y, method = "flexible", par.method = a)$height))
}
cat("\n}  // namespace stats_reference\n")

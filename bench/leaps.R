# Times leaps::regsubsets (exhaustive, nbest = 40) on the data sets that bestsubset_bench writes,
# the trend terms forced in as BESTSUBSET has them (orthogonal polynomials of the year).
#
#   Rscript bench/leaps.R [folder with the CSV files, default: the working folder]
suppressMessages(library(leaps))

args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) >= 1) args[1] else "."

run <- function(file, numIndicators, trend) {
  path <- file.path(folder, file)
  if (!file.exists(path)) {
    cat(sprintf("%-28s missing (run bestsubset_bench in %s first)\n", file, folder))
    return(invisible())
  }
  d <- read.csv(path)
  x <- as.matrix(d[, paste0("i", seq_len(numIndicators))])
  trendTerms <- poly(d$year, trend)
  colnames(trendTerms) <- paste0("t", seq_len(trend))
  design <- cbind(trendTerms, x)
  search <- function() regsubsets(design, d$yield, method = "exhaustive", nbest = 40,
                                  nvmax = ncol(design), force.in = seq_len(trend),
                                  really.big = TRUE)
  fit <- search()
  # Calls per timing: enough for half a second, so that fast cases time above the clock's step.
  calls <- max(1, ceiling(0.5 / max(system.time(search())["elapsed"], 0.001)))
  times <- replicate(3, system.time(for (k in seq_len(calls)) search())["elapsed"] / calls)
  cat(sprintf("%-28s %3d indicators  trend %d  best of 3: %9.2f ms  (%d models)\n", file,
              numIndicators, trend, 1000 * min(times), nrow(summary(fit)$which)))
}

run("bestsubset_noise.csv", 30, 2)
run("bestsubset_correlated.csv", 30, 2)
run("bestsubset_typical.csv", 12, 1)

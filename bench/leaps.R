# Times leaps::regsubsets (exhaustive, nbest = 40) on the data sets that bestsubset_bench writes,
# the trend terms forced in as BESTSUBSET has them (orthogonal polynomials of the year). Each
# figure is the median of `rounds` timings, each timing the mean of enough calls for a tenth of a
# second.
#
#   Rscript bench/leaps.R [folder with the CSV files, default: the working folder] [rounds] [case]
#   case: noise, correlated or typical (default: all three)
suppressMessages(library(leaps))

args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) >= 1) args[1] else "."
rounds <- if (length(args) >= 2) as.integer(args[2]) else 7
only <- if (length(args) >= 3) args[3] else ""

run <- function(name, file, numIndicators, trend) {
  if (only != "" && only != name) return(invisible())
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
  calls <- max(1, ceiling(0.1 / max(system.time(search())["elapsed"], 0.0005)))
  times <- replicate(rounds, system.time(for (k in seq_len(calls)) search())["elapsed"] / calls)
  cat(sprintf("%-28s %3d indicators  trend %d  median of %d: %9.3f ms  (%d models)\n", file,
              numIndicators, trend, rounds, 1000 * median(times), nrow(summary(fit)$which)))
}

run("noise", "bestsubset_noise.csv", 30, 2)
run("correlated", "bestsubset_correlated.csv", 30, 2)
run("typical", "bestsubset_typical.csv", 12, 1)

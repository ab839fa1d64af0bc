# Times leaps::regsubsets (exhaustive, nbest 40, the linear trend forced in as an orthogonal
# polynomial of the year) on a CSV file that bestsubset_cap_bench --csv writes: the whole call,
# and its search alone (leaps.exhaustive on the object leaps.setup made). Each figure is the
# median of `rounds` timings, each the mean of enough calls for a tenth of a second.
#   Rscript bench/leaps-capped.R FILE NVMAX [rounds]
suppressMessages(library(leaps))
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1])
nvmax <- as.integer(args[2])
rounds <- if (length(args) >= 3) as.integer(args[3]) else 5
x <- as.matrix(d[, grep("^i", names(d))])
design <- cbind(t1 = poly(d$year, 1)[, 1], x)
whole <- function() regsubsets(design, d$yield, method = "exhaustive", nbest = 40, nvmax = nvmax,
                               force.in = 1, really.big = TRUE)
setup <- leaps:::leaps.setup(design, d$yield, nbest = 40, nvmax = nvmax, force.in = 1)
search <- function() leaps:::leaps.exhaustive(setup, really.big = TRUE)
timing <- function(f) {
  f()
  calls <- max(1, ceiling(0.1 / max(system.time(f())[["user.self"]], 0.0005)))
  median(replicate(rounds, system.time(for (k in seq_len(calls)) f())[["user.self"]] / calls))
}
cat(sprintf("whole %.4f ms search %.4f ms models %d\n", 1000 * timing(whole), 1000 * timing(search),
            nrow(summary(whole())$which)))

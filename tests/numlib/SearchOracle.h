// Brute-force reference for the best-subset search: every subset of the free predictors is
// refitted from the data by a QR decomposition, the admissible ones (every model variable's
// tolerance at least the limit) are ranked by residual sum of squares per size, and the best B of
// each size are kept.
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace oracle {

struct Model {
  int size = 0;               // number of predictors, forced ones included
  std::vector<int> columns;   // predictor columns (0-based) of the model, ascending
  double rss = 0.0;
  std::vector<double> t;      // t-value per entry of columns
};

// Residual sum of squares and t-values of y on the columns (about their means: the constant
// is in every model).
inline Model Fit(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                 const std::vector<int>& cols) {
  const Eigen::Index m = x.rows();
  Eigen::MatrixXd design(m, static_cast<Eigen::Index>(cols.size()) + 1);
  design.col(0).setOnes();
  for (std::size_t j = 0; j < cols.size(); ++j) design.col(j + 1) = x.col(cols[j]);
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
  const Eigen::VectorXd beta = qr.solve(y);
  const Eigen::VectorXd e = y - design * beta;
  Model out;
  out.columns = cols;
  out.size = static_cast<int>(cols.size());
  out.rss = e.squaredNorm();
  const double df = static_cast<double>(m) - design.cols();
  const Eigen::MatrixXd inv = (design.transpose() * design).inverse();
  for (std::size_t j = 0; j < cols.size(); ++j)
    out.t.push_back(beta(j + 1) / std::sqrt(out.rss / df * inv(j + 1, j + 1)));
  return out;
}

// Smallest tolerance of the model's columns: 1 / (sum of squares about the mean x diagonal
// element of the inverse of the centred cross products).
inline double SmallestTolerance(const Eigen::MatrixXd& x, const std::vector<int>& cols) {
  if (cols.empty()) return 1.0;
  Eigen::MatrixXd c(x.rows(), static_cast<Eigen::Index>(cols.size()));
  for (std::size_t j = 0; j < cols.size(); ++j)
    c.col(j) = x.col(cols[j]).array() - x.col(cols[j]).mean();
  const Eigen::MatrixXd s = c.transpose() * c;
  const Eigen::MatrixXd inv = s.inverse();
  double smallest = 1.0;
  for (Eigen::Index j = 0; j < s.rows(); ++j) smallest = std::min(smallest, 1.0 / (s(j, j) * inv(j, j)));
  return smallest;
}

// The best `best` admissible models of every size that hold the forced columns and at least one
// free column, by size and then by residual sum of squares (stable).
inline std::vector<Model> BestSubsets(const Eigen::MatrixXd& x, const Eigen::VectorXd& y,
                                      const std::vector<int>& forced,
                                      const std::vector<int>& free, int best, double tolLimit) {
  std::vector<std::vector<Model>> bySize(forced.size() + free.size() + 1);
  const std::uint32_t count = 1u << free.size();
  for (std::uint32_t mask = 1; mask < count; ++mask) {
    std::vector<int> cols = forced;
    for (std::size_t j = 0; j < free.size(); ++j)
      if (mask & (1u << j)) cols.push_back(free[j]);
    std::sort(cols.begin(), cols.end());
    if (SmallestTolerance(x, cols) < tolLimit) continue;
    Model fit = Fit(x, y, cols);
    bySize[fit.size].push_back(fit);
  }
  std::vector<Model> out;
  for (auto& models : bySize) {
    std::stable_sort(models.begin(), models.end(),
                     [](const Model& a, const Model& b) { return a.rss < b.rss; });
    for (int k = 0; k < best && k < static_cast<int>(models.size()); ++k) out.push_back(models[k]);
  }
  return out;
}

}  // namespace oracle

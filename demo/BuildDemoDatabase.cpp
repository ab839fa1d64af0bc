// Builds the demo SQLite database: a small fictional country with NUTS 1-3 regions, two crops,
// thirty years of official yields with a trend and a response to the weather, eight indicators at
// all 36 dekads (crop-specific ones and ones for all crops), crop calendars, the calendar start,
// and the target year 2020 with indicator values but no yield.
// Usage: korvana-demo-db <schema.sql> <output database>
// The output is the same byte for byte on every run: all numbers come from one fixed-seed
// generator, in a fixed order, rounded before they are stored.

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kFirstYieldYear = 1990;
constexpr int kLastYieldYear = 2019;
constexpr int kTargetYear = 2020;
// The agricultural year starts in October: dekads 28-36 of calendar year Y belong to crop year Y+1.
constexpr const char* kCalendarStart = "OCT";
// Three dekads a month put 1 October at dekad 28. CropYearOf compares against this number, so it
// and kCalendarStart must change together.
constexpr int kFirstSeasonDekad = 28;
// Crop year 1990 begins with dekads 28-36 of 1989, so the indicators have to start one calendar
// year before the first yield.
constexpr int kFirstCalendarYear = kFirstYieldYear - 1;
constexpr int kLastCalendarYear = kTargetYear;

// An xorshift generator with a multiplied output. The state must not be zero: shifts and xors of
// zero give zero, and every later draw would be 0.
class TRandom {
 public:
  explicit TRandom(std::uint64_t aSeed) : FState(aSeed) {}
  double Uniform() {
    FState ^= FState >> 12;
    FState ^= FState << 25;
    FState ^= FState >> 27;
    // The product wraps modulo 2^64. Its upper 53 bits, as many as a double holds exactly, are
    // scaled by 2^-53, so the result is at least 0 and below 1.
    return static_cast<double>((FState * 2685821657736338717ULL) >> 11) * 0x1.0p-53;
  }
  // Approximately standard normal: the sum of twelve uniforms, less six.
  double Normal() {
    // Each uniform has variance 1/12, so twelve add up to variance 1 around a mean of 6. A call
    // takes twelve steps of the generator, and the result stays within -6 and 6.
    double s = 0;
    for (int i = 0; i < 12; ++i) s += Uniform();
    return s - 6.0;
  }

 private:
  std::uint64_t FState;
};

double Round(double aValue, int aDecimals) {
  const double f = std::pow(10.0, aDecimals);
  return std::round(aValue * f) / f;
}

// Code carries the hierarchy: a region's code begins with its parent's, and LeavesBelow relies on
// that, not on Parent. Id also enters the formulas for rain and the crop calendar.
struct TRegion {
  int Id;
  std::string Code, Name;
  int Level;
  std::string Parent;
};

// The loops draw random numbers in this order, so moving or adding a leaf region changes the
// values generated after it.
const std::vector<TRegion> kRegions = {
    {1, "KV", "Korvana", 0, ""},
    {2, "KV1", "Nordmark", 1, "KV"},
    {3, "KV2", "Suderland", 1, "KV"},
    {4, "KV11", "Aalvik", 2, "KV1"},
    {5, "KV12", "Brennholm", 2, "KV1"},
    {6, "KV21", "Corvale", 2, "KV2"},
    {7, "KV22", "Dunmere", 2, "KV2"},
    {8, "KV111", "Aalvik Coast", 3, "KV11"},
    {9, "KV112", "Aalvik Uplands", 3, "KV11"},
    {10, "KV121", "Brennholm Vale", 3, "KV12"},
    {11, "KV122", "Brennholm Heath", 3, "KV12"},
    {12, "KV211", "Corvale Plain", 3, "KV21"},
    {13, "KV212", "Corvale Hills", 3, "KV21"},
    {14, "KV221", "Dunmere Marsh", 3, "KV22"},
    {15, "KV222", "Dunmere Downs", 3, "KV22"},
};

// Trend is the yearly gain in yield, and the two responses are the change per unit of TWeather.
// The last three fields are dekads; wheat's sowing at 29 precedes its flowering at 15 because it
// falls in the calendar year before.
struct TCrop {
  int No;
  std::string Name;
  double BaseYield, Trend, WaterResponse, HeatResponse;
  int Sowing, Flowering, Maturity;
};

const std::vector<TCrop> kCrops = {
    {1, "Soft wheat", 5.2, 0.045, 0.42, -0.30, 29, 15, 20},
    {2, "Grain maize", 6.8, 0.070, 0.75, -0.45, 12, 20, 27},
};

// PerCrop chooses the table and whether LeafValue gets a crop. LeafValue picks its formula by
// Code, so a new indicator needs a branch there.
struct TIndicatorDef {
  std::string Code, Name;
  int Rank, Sign;
  std::string WriteProtected;
  bool PerCrop;
};

const std::vector<TIndicatorDef> kIndicators = {
    {"RAIN", "01 Cumulated rainfall", 1, 1, "N", false},
    {"TAVG", "02 Average temperature", 2, -1, "N", false},
    {"RAD", "03 Global radiation", 3, 1, "N", false},
    {"CWB", "04 Climatic water balance", 4, 1, "N", false},
    {"NDVI", "05 Vegetation index", 5, 1, "N", false},
    {"PBIOM", "06 Potential biomass", 6, 1, "Y", true},
    {"WBIOM", "07 Water-limited biomass", 7, 1, "Y", true},
    {"SMI", "08 Soil moisture index", 8, 1, "Y", true},
};

class TDatabase {
 public:
  explicit TDatabase(const std::filesystem::path& aFile) {
    if (sqlite3_open(aFile.string().c_str(), &FDb) != SQLITE_OK)
      throw std::runtime_error("cannot create " + aFile.string());
  }
  // SQLite refuses to close a connection that still has unfinalized statements, so every TInsert
  // must be gone before its TDatabase.
  ~TDatabase() { sqlite3_close(FDb); }
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  void Exec(const std::string& aSql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, aSql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // The message belongs to SQLite and is copied before it is freed, since the exception
      // outlives it.
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw std::runtime_error(msg + " in: " + aSql);
    }
  }
  sqlite3* Handle() { return FDb; }

 private:
  sqlite3* FDb = nullptr;
};

// One prepared INSERT; values are bound by position, NaN as NULL.
class TInsert {
 public:
  // The database is held by reference and must outlive this object. When preparation fails SQLite
  // leaves the statement null, so there is nothing to finalize.
  TInsert(TDatabase& aDb, const std::string& aSql) : FDb(aDb) {
    if (sqlite3_prepare_v2(aDb.Handle(), aSql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(aDb.Handle())) + " in: " + aSql);
  }
  ~TInsert() { sqlite3_finalize(FStmt); }
  TInsert(const TInsert&) = delete;
  TInsert& operator=(const TInsert&) = delete;

  // SQLite counts parameters from 1, hence the increment before use. Calls are chained in the
  // order of the question marks.
  TInsert& Int(int aValue) {
    sqlite3_bind_int(FStmt, ++FPos, aValue);
    return *this;
  }
  TInsert& Real(double aValue) {
    if (std::isnan(aValue))
      sqlite3_bind_null(FStmt, ++FPos);
    else
      sqlite3_bind_double(FStmt, ++FPos, aValue);
    return *this;
  }
  // An empty string becomes NULL, as for the country's Parent. SQLITE_TRANSIENT makes SQLite copy
  // the text, so the argument need not live until Run.
  TInsert& Text(const std::string& aValue) {
    if (aValue.empty())
      sqlite3_bind_null(FStmt, ++FPos);
    else
      sqlite3_bind_text(FStmt, ++FPos, aValue.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  void Run() {
    if (sqlite3_step(FStmt) != SQLITE_DONE)
      throw std::runtime_error(sqlite3_errmsg(FDb.Handle()));
    // A statement that has been stepped takes new bindings only after a reset. Clearing them keeps
    // the last row's values out of the next, and FPos must return to 0 so that binding starts at
    // the first parameter again.
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    FPos = 0;
  }

 private:
  TDatabase& FDb;
  sqlite3_stmt* FStmt = nullptr;
  int FPos = 0;
};

// Statements of a schema file: "--" lines dropped, split at a semicolon that ends a line.
std::vector<std::string> ReadStatements(const std::filesystem::path& aFile) {
  std::ifstream in(aFile);
  if (!in) throw std::runtime_error("cannot read " + aFile.string());
  std::vector<std::string> result;
  std::string line, current;
  while (std::getline(in, line)) {
    // With CRLF line ends, getline leaves the carriage return, which would hide the closing
    // semicolon from the test below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      result.push_back(current);
      current.clear();
    }
  }
  // A last statement without a closing semicolon is still kept; leftover blank lines are not.
  if (current.find_first_not_of(" \t\n") != std::string::npos) result.push_back(current);
  return result;
}

// The weather of one crop year in one region: water supply (+ wet) and heat (+ hot).
struct TWeather {
  double Water, Heat;
};

// A bell curve: 1 at the peak and about 0.37 at aWidth dekads from it. With peak 15 and width 5,
// dekad 20 gives exp(-1). It does not wrap around the year's end.
double Season(int aDekad, int aPeak, double aWidth) {
  const double x = (aDekad - aPeak) / aWidth;
  return std::exp(-x * x);
}

// Climatological annual cycle, 1 in midsummer (dekad 20), -1 in midwinter.
double Cycle(int aDekad) { return std::cos(2.0 * std::numbers::pi * (aDekad - 20) / 36.0); }

// How strongly a crop year's weather shows in a dekad: most in spring and early summer.
double Exposure(int aDekad) { return 0.3 + 0.7 * Season(aDekad, 16, 6.0); }

// Dekad 27 of 1990 belongs to crop year 1990, dekad 28 of 1990 to 1991.
int CropYearOf(int aCalendarYear, int aDekad) {
  return aDekad >= kFirstSeasonDekad ? aCalendarYear + 1 : aCalendarYear;
}

class TBuilder {
 public:
  explicit TBuilder(TDatabase& aDb) : FDb(aDb), FRandom(20261221) {}

  void Build() {
    // One transaction holds all rows. If a step throws, COMMIT is not reached and closing the
    // connection rolls the rows back.
    FDb.Exec("BEGIN");
    WriteReferenceTables();
    // The weather must exist before indicators and yields are written, as both look it up with
    // at(), which throws on a missing key. All three steps draw from FRandom, so their order also
    // fixes the output.
    MakeWeather();
    WriteIndicatorValues();
    WriteYields();
    FDb.Exec("COMMIT");
  }

 private:
  bool IsLeaf(const TRegion& aRegion) const { return aRegion.Level == 3; }

  // Matches by code prefix: KV1 yields KV111, KV112, KV121 and KV122, and a leaf yields itself. No
  // region in kRegions comes out empty, so callers may divide by the count.
  std::vector<const TRegion*> LeavesBelow(const TRegion& aRegion) const {
    std::vector<const TRegion*> result;
    for (const auto& r : kRegions)
      if (IsLeaf(r) && r.Code.rfind(aRegion.Code, 0) == 0) result.push_back(&r);
    return result;
  }

  void WriteReferenceTables() {
    TInsert region(FDb, "INSERT INTO REGION VALUES (?, ?, ?, ?, ?)");
    for (const auto& r : kRegions)
      region.Int(r.Id).Text(r.Code).Text(r.Name).Int(r.Level).Text(r.Parent).Run();
    TInsert crop(FDb, "INSERT INTO STAT_CROP VALUES (?, ?)");
    for (const auto& c : kCrops) crop.Int(c.No).Text(c.Name).Run();
    TInsert indicator(FDb, "INSERT INTO INDICATORS VALUES (?, ?, ?, ?, ?)");
    for (const auto& i : kIndicators)
      indicator.Text(i.Code).Text(i.Name).Int(i.Rank).Int(i.Sign).Text(i.WriteProtected).Run();
    TInsert start(FDb, "INSERT INTO AGRICULTURAL_YEAR VALUES (?)");
    start.Text(kCalendarStart).Run();
    TInsert calendar(FDb, "INSERT INTO CROP_CALENDAR VALUES (?, ?, ?, ?, ?)");
    TInsert forecastData(FDb, "INSERT INTO DATA_FOR_YIELD_FORECAST VALUES (?, ?, ?)");
    for (const auto& r : kRegions)
      for (const auto& c : kCrops) {
        // The shift is -1, 0 or 1 by region number: region 8 gives 8 % 3 - 1 = 1, so its wheat is
        // sown at dekad 30. Wheat sowing stays within 28-30, inside the new crop year.
        const int shift = r.Id % 3 - 1;  // the south sows and ripens a little apart
        calendar.Int(r.Id).Int(c.No).Int(c.Sowing + shift).Int(c.Flowering + shift)
            .Int(c.Maturity + shift).Run();
        for (const auto& i : kIndicators) forecastData.Int(r.Id).Int(c.No).Text(i.Code).Run();
      }
    TInsert exclusion(FDb, "INSERT INTO STAT_REGION_EXCLUSIONS VALUES (?, ?, ?, ?)");
    // Region 8, crop 1, year 2003. WriteYields still writes a yield for that year.
    exclusion.Int(8).Int(1).Int(2003).Text("Statistics of the drought year are provisional").Run();
  }

  // Country-wide weather per crop year, with a regional deviation for every leaf region.
  void MakeWeather() {
    // One year past the last calendar year is needed because dekads 28-36 of 2020 look up crop
    // year 2021.
    for (int y = kFirstCalendarYear; y <= kLastCalendarYear + 1; ++y) {
      // Braces evaluate from left to right, so water is always drawn before heat; function
      // arguments would not promise that order.
      const TWeather country{FRandom.Normal(), FRandom.Normal()};
      for (const auto& r : kRegions)
        if (IsLeaf(r))
          FWeather[{r.Id, y}] = {country.Water + 0.35 * FRandom.Normal(),
                                 country.Heat + 0.35 * FRandom.Normal()};
    }
  }

  // The value of one indicator at a leaf region; aCrop is 0 for the indicators of all crops.
  double LeafValue(const TIndicatorDef& aInd, const TRegion& aRegion, const TCrop* aCrop,
                   int aYear, int aDekad) {
    const TWeather w = FWeather.at({aRegion.Id, CropYearOf(aYear, aDekad)});
    const double e = Exposure(aDekad);
    const double wet = 0.04 * (aRegion.Id - 11);  // a gradient from the dry east to the wet west
    // Drawn once before the branches, so every indicator uses up the same amount of the random
    // sequence whichever formula applies.
    const double noise = FRandom.Normal();
    // The seasonal base runs from 16 at dekad 20 to 28 at dekad 2. Noise enters by its absolute
    // value and can only add rain. Each value stands for its dekad alone, with no running sum.
    if (aInd.Code == "RAIN")
      return Round(std::max(0.0, 22.0 - 6.0 * Cycle(aDekad)) * (1.0 + wet + 0.30 * e * w.Water) +
                       std::abs(6.0 * noise),
                   1);
    if (aInd.Code == "TAVG")
      return Round(10.0 + 9.5 * Cycle(aDekad) + 1.4 * e * w.Heat + 1.0 * noise, 1);
    if (aInd.Code == "RAD")
      return Round(1300.0 + 950.0 * Cycle(aDekad) + 60.0 * e * (w.Heat - 0.5 * w.Water) +
                       60.0 * noise,
                   0);
    if (aInd.Code == "CWB")
      return Round(12.0 - 22.0 * Season(aDekad, 20, 5.0) + 9.0 * e * (w.Water - 0.6 * w.Heat) +
                       6.0 * noise,
                   1);
    if (aInd.Code == "NDVI")
      return Round(0.25 + 0.45 * Season(aDekad, 17, 6.0) +
                       0.04 * e * (w.Water - 0.5 * w.Heat) + 0.03 * noise,
                   3);
    // Crop-specific indicators follow the crop's own season.
    const double growth = Season(aDekad, aCrop->Flowering, 5.0);
    // Potential biomass ignores water, while the water-limited one below gains from it. At
    // flowering in average weather, without noise, they give 1840 and 1511.
    if (aInd.Code == "PBIOM")
      return Round(40.0 + 1800.0 * growth * (1.0 - 0.04 * w.Heat) + 60.0 * noise, 0);
    if (aInd.Code == "WBIOM")
      return Round(35.0 + 1800.0 * growth * (0.82 + 0.10 * w.Water - 0.07 * w.Heat) +
                       80.0 * noise,
                   0);
    // Any code not matched above ends here, which is the case for SMI. The growth term has already
    // used aCrop, so such an indicator must be PerCrop.
    return Round(0.55 + 0.12 * e * (w.Water - 0.4 * w.Heat) - 0.15 * growth + 0.05 * noise, 3);
  }

  void WriteIndicatorValues() {
    TInsert general(FDb, "INSERT INTO INDICATOR_DATA VALUES (?, ?, ?, ?, 1, ?)");
    TInsert perCrop(FDb, "INSERT INTO CROP_INDICATOR_DATA VALUES (?, ?, ?, ?, ?, 1, ?)");
    for (const auto& ind : kIndicators) {
      // The crops are named by index, so a crop added to kCrops must be added here too. The single
      // null entry gives the indicators of all crops one pass.
      const std::vector<const TCrop*> crops =
          ind.PerCrop ? std::vector<const TCrop*>{&kCrops[0], &kCrops[1]}
                      : std::vector<const TCrop*>{nullptr};
      for (const TCrop* crop : crops)
        for (int y = kFirstCalendarYear; y <= kLastCalendarYear; ++y)
          for (int d = 1; d <= 36; ++d) {
            // All leaves are drawn first, so that each upper region averages the very values
            // stored for its leaves.
            std::map<int, double> leaf;
            for (const auto& r : kRegions)
              if (IsLeaf(r)) leaf[r.Id] = LeafValue(ind, r, crop, y, d);
            for (const auto& r : kRegions) {
              double sum = 0;
              const auto leaves = LeavesBelow(r);
              for (const TRegion* l : leaves) sum += leaf[l->Id];
              // A plain mean, unlike the area-weighted one for yields. A leaf averages only itself
              // and keeps its value.
              const double value = Round(sum / static_cast<double>(leaves.size()), 3);
              if (crop)
                perCrop.Int(r.Id).Int(crop->No).Text(ind.Code).Int(d).Int(y).Real(value).Run();
              else
                general.Int(r.Id).Text(ind.Code).Int(d).Int(y).Real(value).Run();
            }
          }
    }
  }

  // Yields of the leaf regions respond to the crop year's weather around a linear trend; the
  // upper levels carry the area-weighted mean and the total area of their leaves.
  void WriteYields() {
    TInsert stat(FDb, "INSERT INTO STAT_REGION VALUES (?, ?, ?, 1, ?, ?)");
    for (const auto& c : kCrops) {
      std::map<int, double> level, area;
      for (const auto& r : kRegions)
        if (IsLeaf(r)) {
          // Level and area are drawn once per crop and region and hold for all years. Soft wheat
          // starts between 4.42 and 5.98.
          level[r.Id] = c.BaseYield * (0.85 + 0.3 * FRandom.Uniform());
          area[r.Id] = Round(8000.0 + 30000.0 * FRandom.Uniform(), 0);
        }
      for (int y = kFirstYieldYear; y <= kLastYieldYear; ++y) {
        std::map<int, double> yield, areaOfYear;
        for (const auto& r : kRegions)
          if (IsLeaf(r)) {
            // The yield year is itself the crop year, so no conversion is needed.
            const TWeather w = FWeather.at({r.Id, y});
            // For wheat in 2019 the trend adds 0.045 * 29 = 1.305; one unit of water adds 0.42 and
            // one of heat takes off 0.30.
            yield[r.Id] = Round(level[r.Id] + c.Trend * (y - kFirstYieldYear) +
                                    c.WaterResponse * w.Water + c.HeatResponse * w.Heat +
                                    0.30 * FRandom.Normal(),
                                2);
            areaOfYear[r.Id] = Round(area[r.Id] * (0.95 + 0.1 * FRandom.Uniform()), 0);
          }
        for (const auto& r : kRegions) {
          double production = 0, total = 0;
          for (const TRegion* l : LeavesBelow(r)) {
            // Weighting by area: 5.00 on 10000 and 6.00 on 30000 give 230000 / 40000 = 5.75, not
            // 5.50. Leaf areas are at least 7600, so the total is never zero.
            production += yield[l->Id] * areaOfYear[l->Id];
            total += areaOfYear[l->Id];
          }
          stat.Int(r.Id).Int(c.No).Int(y).Real(total).Real(Round(production / total, 2)).Run();
        }
      }
    }
  }

  TDatabase& FDb;
  TRandom FRandom;
  // Keyed by region Id and crop year, for leaf regions only.
  std::map<std::pair<int, int>, TWeather> FWeather;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: korvana-demo-db <schema.sql> <output database>\n";
    return 2;
  }
  const std::filesystem::path schema = argv[1], output = argv[2];
  // The database is built beside its final name, so a failed run leaves an earlier output
  // untouched.
  std::filesystem::path partial = output;
  partial += ".partial";
  try {
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    // A leftover from an interrupted run would otherwise be opened as an existing database and
    // meet the schema a second time.
    std::filesystem::remove(partial);
    {
      // The inner block closes the database before the file is renamed; on an exception, unwinding
      // closes it before the handler removes the file.
      TDatabase db(partial);
      for (const auto& statement : ReadStatements(schema)) db.Exec(statement);
      TBuilder(db).Build();
    }
    std::filesystem::rename(partial, output);
  } catch (const std::exception& e) {
    std::cerr << "korvana-demo-db: " << e.what() << "\n";
    std::filesystem::remove(partial);
    return 1;
  }
  return 0;
}

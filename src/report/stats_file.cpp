/*
 * Formats the statistics file from the shared result tables: moments, correlations, extremes,
 * threshold percentages and then the empirical distributions. The table part is written by one
 * call, while the distribution part is split into small functions because its samples are replaced
 * between blocks. Fixed row formats keep observed and modelled values in 12-character columns
 * under the headings. Distribution rows can be numerous, so they are formatted in parallel into a
 * buffer and written from it in order. Apart from writing lines, the code sets the daily tables to
 * a filler for monthly data and leaves the last block's row count and plotting positions in shared
 * variables.
 */
#include "report/stats_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/parallel.h"

namespace {

// The row number takes 5 characters and is followed by 5 blanks, so ten moments end at column 10 +
// 10 * 12 = 130. The repeat count of 200 is an upper limit; a row stops when its values run out.
const char* const moment_row = "(I5,5X,200G12.5)";
// Two numbers of 5 characters fill the same 10 leading columns as in moment_row, so the value
// columns of both kinds of row line up.
const char* const pair_row = "(2I5,200G12.5)";

void write_rule(OutputFile& file) { file.write_line(format_line("(134('_'))", {})); }

void write_heading(OutputFile& file, const char* format) {
  file.write_line(format_line(format, {}));
}

// One moment block: the title, then per variable the five moments, observed before modelled.
void write_moment_block(OutputFile& file, int nvar, const std::string& title,
                        std::vector<float> (*row)(int v)) {
  write_title(file, title);
  for (int v = 1; v <= nvar; ++v) {
    std::vector<FormatItem> items{v};
    // The row function hides how the results are stored: annual and daily moments are vectors by
    // variable, seasonal and monthly ones are matrices with a slot index in front.
    for (float value : row(v)) items.emplace_back(value);
    file.write_line(format_line(moment_row, items));
  }
}

// The order of this list is the column order under the heading: mean, SD, lag 1, lag 2 and
// skewness, each as an observed and modelled pair. The other three row functions must keep the
// same order.
std::vector<float> annual_row(int v) {
  return {mean_observed_annual(v), mean_modelled_annual(v), sd_observed_annual(v),
          sd_modelled_annual(v),   lag1_observed_annual(v), lag1_modelled_annual(v),
          lag2_observed_annual(v), lag2_modelled_annual(v), skew_observed_annual(v),
          skew_modelled_annual(v)};
}

// The report shows slot 1 of the seasonal and monthly tables; their other slots are not printed.
std::vector<float> seasonal_row(int v) {
  return {mean_observed_seasonal(1, v), mean_modelled_seasonal(1, v), sd_observed_seasonal(1, v),
          sd_modelled_seasonal(1, v),   lag1_observed_seasonal(1, v), lag1_modelled_seasonal(1, v),
          lag2_observed_seasonal(1, v), lag2_modelled_seasonal(1, v), skew_observed_seasonal(1, v),
          skew_modelled_seasonal(1, v)};
}

std::vector<float> monthly_row(int v) {
  return {mean_observed_monthly(1, v), mean_modelled_monthly(1, v), sd_observed_monthly(1, v),
          sd_modelled_monthly(1, v),   lag1_observed_monthly(1, v), lag1_modelled_monthly(1, v),
          lag2_observed_monthly(1, v), lag2_modelled_monthly(1, v), skew_observed_monthly(1, v),
          skew_modelled_monthly(1, v)};
}

std::vector<float> daily_row(int v) {
  return {mean_observed_daily(v), mean_modelled_daily(v), sd_observed_daily(v),
          sd_modelled_daily(v),   lag1_observed_daily(v), lag1_modelled_daily(v),
          lag2_observed_daily(v), lag2_modelled_daily(v), skew_observed_daily(v),
          skew_modelled_daily(v)};
}

// One row of the cross-correlation or lagged cross-correlation table: i, j, then cell (i, j) of
// the eight tables, daily to annual, observed before modelled.
void write_pair_row(OutputFile& file, int i, int j, const std::vector<const RealMatrix*>& tables) {
  std::vector<FormatItem> items{i, j};
  for (const RealMatrix* table : tables) items.emplace_back((*table)(i, j));
  file.write_line(format_line(pair_row, items));
}

// One extremes row: v, then slot 1 of v of the eight trackers.
void write_extremes_row(OutputFile& file, int v, const std::vector<const RealMatrix*>& trackers) {
  std::vector<FormatItem> items{v};
  for (const RealMatrix* tracker : trackers) items.emplace_back((*tracker)(1, v));
  file.write_line(format_line(moment_row, items));
}

// The share of a side's day slots at or above the threshold, in percent; 100.0 for a variable
// that is no threshold variable and for a side without slots.
float threshold_percentage(int wet_count, int slot_count, int threshold_switch) {
  float percentage = 100.0f;
  if (slot_count > 0 && threshold_switch > 0) {
    // The product is formed in double, so a large count cannot overflow an int and the quotient is
    // not truncated: 3 of 8 gives 37.5 and 1 of 3 gives 33.333.
    percentage = static_cast<float>(static_cast<double>(wet_count) * 100.0 / slot_count);
  }
  return percentage;
}

// For k up to count the result stays below 1, and the next k passes it: with 3 samples, row 3
// gives 2.56 / 3.12 = 0.82051 and row 4 gives 3.56 / 3.12 = 1.141. A count of 0 gives 4.667 at row
// 1 already. The constants are single-precision values widened to double, and the quotient is
// rounded once at the end.
float plotting_position(int k, int count) {
  return static_cast<float>((k - static_cast<double>(0.44f)) /
                            (count + static_cast<double>(0.12f)));
}

// Row k of an empirical-distribution block: the plotting positions of both sides choose a full
// row, a model-NA row or an observed-NA row. items is the caller's buffer.
std::string pdf_row(int k, int nvar, const RealMatrix& observed_table,
                    const RealMatrix& modelled_table, int count_observed, int count_modelled,
                    std::vector<FormatItem>& items) {
  const float observed_position = plotting_position(k, count_observed);
  const float modelled_position = plotting_position(k, count_modelled);
  // Clearing the buffer usually keeps its memory, so the rows of one block do not allocate it anew
  // each time.
  items.clear();
  items.emplace_back(k);
  // A position of at most 1 means that the side still has a sample k. The tables are not read for
  // a side beyond its count, where cells may hold values of an earlier block.
  if (observed_position <= 1.0f && modelled_position <= 1.0f) {
    items.emplace_back(observed_position);
    items.emplace_back(modelled_position);
    for (int v = 1; v <= nvar; ++v) {
      items.emplace_back(observed_table(k, v));
      items.emplace_back(modelled_table(k, v));
    }
    return format_line(moment_row, items);
  }
  if (observed_position <= 1.0f) {
    items.emplace_back(observed_position);
    items.emplace_back(na_marker(1));
    for (int v = 1; v <= nvar; ++v) {
      items.emplace_back(observed_table(k, v));
      items.emplace_back(na_marker(v));
    }
    // Each marker takes 5 + 2 + 5 = 12 characters, the width of a G12.5 value, so the columns stay
    // aligned with those of full rows.
    return format_line("(I5,5X,G12.5,5X,A2,5X,200(G12.5,5X,A2,5X))", items);
  }
  // Only the model side is left here, because write_pdf_rows stops at the larger count and so at
  // least one side has a sample in each row.
  items.emplace_back(na_marker(1));
  items.emplace_back(modelled_position);
  for (int v = 1; v <= nvar; ++v) {
    items.emplace_back(na_marker(v));
    items.emplace_back(modelled_table(k, v));
  }
  return format_line("(I5,5X,5X,A2,5X,G12.5,200(5X,A2,5X,G12.5))", items);
}

}  // namespace

void write_title(OutputFile& file, const std::string& title) {
  file.write_line(free_form_line({title}));
}

void write_statistics_tables(OutputFile& file, const StatsCall& call) {
  const int nvar = call.nvar;

  write_rule(file);
  // The adjacent literals form one format whose three quoted texts run on in a single line; the
  // breaks between them are not line breaks in the file.
  write_heading(file,
                "('Variable           Mean                       SD','                 LAG1 "
                "Correl              LAG2 Correl','            Skewness')");
  write_heading(file,
                "('               Observed  Modelled      Observed   Modelled','      Observed  "
                "Modelled    Observed  Modelled','      Observed   Modelled')");
  write_rule(file);
  write_moment_block(file, nvar, "Statistics at Annual Level  ", annual_row);
  write_moment_block(file, nvar, "Statistics at Seasonal Level", seasonal_row);
  write_moment_block(file, nvar, "Statistics at Monthly Level", monthly_row);
  if (call.data_kind == 0) write_moment_block(file, nvar, "Statistics at Daily Level", daily_row);

  write_rule(file);
  write_heading(file,
                "('Var1  Var2            Daily                 Monthly','                 "
                "Seasonal                 Annual')");
  write_heading(file,
                "('                 Observed  Modelled      Observed  Modelled','      Observed  "
                "Modelled       Observed Modelled')");
  write_rule(file);

  // Monthly data have no daily statistics: every daily cell reads -999.0.
  if (call.data_kind != 0) {
    // These are the shared tables themselves, not copies, so the daily extremes found by the daily
    // pass are lost here. The fill must come before the correlation and extremes rows are written.
    for (RealMatrix* table : {&cross_observed_daily, &cross_modelled_daily, &min_observed_daily,
                              &min_modelled_daily, &max_observed_daily, &max_modelled_daily,
                              &lagcross_observed_daily, &lagcross_modelled_daily}) {
      table->fill(-999.0f);
    }
  }

  const std::vector<const RealMatrix*> cross_tables{
      &cross_observed_daily,   &cross_modelled_daily,    &cross_observed_monthly,
      &cross_modelled_monthly, &cross_observed_seasonal, &cross_modelled_seasonal,
      &cross_observed_annual,  &cross_modelled_annual};
  // One row per unordered pair is enough for a correlation without lag: three variables give the
  // rows 1-2, 1-3 and 2-3. The heading above is written even for a single variable.
  if (nvar > 1) {
    write_title(file, "Cross correlations");
    for (int i = 1; i <= nvar; ++i) {
      for (int j = i + 1; j <= nvar; ++j) write_pair_row(file, i, j, cross_tables);
    }
  }

  write_title(file, "Minimum values");
  for (int v = 1; v <= nvar; ++v) {
    write_extremes_row(file, v,
                       {&min_observed_daily, &min_modelled_daily, &min_observed_monthly,
                        &min_modelled_monthly, &min_observed_seasonal, &min_modelled_seasonal,
                        &min_observed_annual, &min_modelled_annual});
  }
  write_title(file, "Maximum values");
  for (int v = 1; v <= nvar; ++v) {
    write_extremes_row(file, v,
                       {&max_observed_daily, &max_modelled_daily, &max_observed_monthly,
                        &max_modelled_monthly, &max_observed_seasonal, &max_modelled_seasonal,
                        &max_observed_annual, &max_modelled_annual});
  }

  write_title(file, "Percentage above a given threshold");
  for (int v = 1; v <= nvar; ++v) {
    const float threshold_pct_observed = threshold_percentage(
        wet_count_observed(v), slot_count_observed(v), call.threshold_switch(v));
    const float threshold_pct_modelled = threshold_percentage(
        wet_count_modelled(v), slot_count_modelled(v), call.threshold_switch(v));
    file.write_line(format_line(moment_row, {v, threshold_pct_observed, threshold_pct_modelled}));
  }

  const std::vector<const RealMatrix*> lagcross_tables{
      &lagcross_observed_daily,   &lagcross_modelled_daily,    &lagcross_observed_monthly,
      &lagcross_modelled_monthly, &lagcross_observed_seasonal, &lagcross_modelled_seasonal,
      &lagcross_observed_annual,  &lagcross_modelled_annual};
  if (nvar > 1) {
    write_title(file, "Lagged Cross correlations");
    // With a lag the order of the pair matters, so (i, j) and (j, i) each get a row: three
    // variables give six rows. The diagonal is left out.
    for (int i = 1; i <= nvar; ++i) {
      for (int j = 1; j <= nvar; ++j) {
        if (j != i) write_pair_row(file, i, j, lagcross_tables);
      }
    }
  }
}

void write_pdf_heading(OutputFile& file, int nvar) {
  write_rule(file);
  std::vector<FormatItem> items;
  // Each number is needed twice, once after Obs_Value and once after Mod_value. The format has 30
  // such groups, which is room for 60 numbers.
  for (int v = 1; v <= nvar; ++v) {
    items.emplace_back(var_number(v));
    items.emplace_back(var_number(v));
  }
  file.write_line(format_line(
      "(' Sr No         Obs_Prob     Mod_Prob',30(' Obs_Value',I2,' Mod_value',I2))", items));
}

void write_pdf_annual_count(OutputFile& file) {
  // The counts are read from shared variables, so the annual samples must be formed before this
  // line is written.
  file.write_line(format_line("(2I7,' Obsvered and modelled years used for Annual empirical PDFs')",
                              {pdf_count_observed, pdf_count_modelled}));
}

void write_pdf_daily_count(OutputFile& file) {
  file.write_line(
      format_line("(2X,2I10,'  no of data points for empirical PDFs at daily time scale')",
                  {pdf_count_observed_daily, pdf_count_modelled_daily}));
}

void write_pdf_rows(OutputFile& file, int nvar, const RealMatrix& observed_table,
                    const RealMatrix& modelled_table, int count_observed, int count_modelled) {
  // This sets the shared row count, which keeps its value after the call. Where both counts are 0
  // no row is written and the positions at the end stay as they were.
  pdf_rows = count_observed > count_modelled ? count_observed : count_modelled;
  // The rows are formatted on the run's threads, a block of rows per task and a batch of blocks
  // at a time, and written in row order.
  constexpr int block_rows = 256;
  // A batch holds at most 256 * 16 = 4096 formatted lines, which limits the memory used however
  // many days there are.
  constexpr int batch_blocks = 16;
  std::vector<std::string> lines;
  for (int batch_first = 1; batch_first <= pdf_rows; batch_first += block_rows * batch_blocks) {
    const int batch_last = std::min(pdf_rows, batch_first + block_rows * batch_blocks - 1);
    lines.assign(static_cast<std::size_t>(batch_last - batch_first + 1), std::string());
    // The last block may be short. With 5000 rows the second batch runs from 4097 to 5000, so 903
    // / 256 + 1 = 4 blocks, the last one covering rows 4865 to 5000.
    const int blocks = (batch_last - batch_first) / block_rows + 1;
    parallel_for(blocks, [&](int block) {
      const int first = batch_first + (block - 1) * block_rows;
      const int last = std::min(batch_last, first + block_rows - 1);
      // Each task needs its own item buffer, as pdf_row clears and refills it. The vector of lines
      // already has its full size, so the tasks write to separate elements.
      std::vector<FormatItem> items;
      for (int k = first; k <= last; ++k) {
        lines[static_cast<std::size_t>(k - batch_first)] =
            pdf_row(k, nvar, observed_table, modelled_table, count_observed, count_modelled, items);
      }
    });
    for (const std::string& line : lines) file.write_line(line);
  }
  // The positions of the last row are kept for both sides, and for the shorter side this is above
  // 1: counts 3 and 5 leave 4.56 / 3.12 = 1.462 and 4.56 / 5.12 = 0.891.
  if (pdf_rows >= 1) {
    prob_observed = plotting_position(pdf_rows, count_observed);
    prob_modelled = plotting_position(pdf_rows, count_modelled);
  }
}

#pragma once
#include <string>

#include "common/array.h"
#include "common/text_file.h"
#include "report/report_tables.h"

// The lines of the statistics file, in file order. Every line goes through the format engine.

// The file from the moment-table heading through the lagged cross-correlations: moment blocks
// (daily only for daily data), cross-correlations (nvar > 1), minima, maxima, threshold
// percentages (formed here from the counters), lagged cross-correlations (nvar > 1). For monthly
// data the eight daily correlation and extremes tables are first set to -999.0.
void write_statistics_tables(OutputFile& file, const StatsCall& call);

// The rule and the heading line of the empirical-distribution table (variable numbers from
// var_number, each twice).
void write_pdf_heading(OutputFile& file, int nvar);
// The annual count line (pdf_count_observed, pdf_count_modelled).
void write_pdf_annual_count(OutputFile& file);
// The daily count line (pdf_count_observed_daily, pdf_count_modelled_daily).
void write_pdf_daily_count(OutputFile& file);
// A title line: one blank, then the text as it is.
void write_title(OutputFile& file, const std::string& title);
// The rows of one empirical-distribution block: pdf_rows := the larger count; per row k the
// plotting positions (k - 0.44) / (count + 0.12) of both sides choose a full row, a model-NA row
// or an observed-NA row; values of variable v come from column v of the two tables.
void write_pdf_rows(OutputFile& file, int nvar, const RealMatrix& observed_table,
                    const RealMatrix& modelled_table, int count_observed, int count_modelled);

#include "report/stats_file.h"

void write_statistics_tables(OutputFile& /*file*/, const StatsCall& /*call*/) {}
void write_pdf_heading(OutputFile& /*file*/, int /*nvar*/) {}
void write_pdf_annual_count(OutputFile& /*file*/) {}
void write_pdf_daily_count(OutputFile& /*file*/) {}
void write_title(OutputFile& /*file*/, const std::string& /*title*/) {}
void write_pdf_rows(OutputFile& /*file*/, int /*nvar*/, const RealMatrix& /*observed_table*/,
                    const RealMatrix& /*modelled_table*/, int /*count_observed*/,
                    int /*count_modelled*/) {}

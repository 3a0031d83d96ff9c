// The make plot and delete plot forms on tables: plot descriptions kept in
// the table's string-array header "plot". Each reads the current command's
// words and returns 1, or 0 after the message.
#ifndef VKB_TABLES_SHELL_TABLEPLOTS_H
#define VKB_TABLES_SHELL_TABLEPLOTS_H

// make plot T "description" [name=s [append]] [clear] [output=s]
int vkMakePlot();
// delete plot T [name=s]
int vkDeletePlot();

#endif

// The built-in function LinearModel (a prediction model from a table of
// weights) and the relative quantile of an array.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FLINMODEL_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FLINMODEL_H

struct S_CMWD;

// LinearModel( <T> ): the table's real column "w", string column "name"
// and optional real header "b" (0 when absent) as a linear regression
// model of inputs "name,num" and response "Y", in a new model parray of
// one item. Without "w" or "name": "regression table is required to have
// rarray 'w', sarray 'name' and real header 'b'". 1, or 0 after a message.
int f_lINEARmODEL(S_CMWD* w);

// The value at position floor((n - 1) q + 0.5) of the n values in
// ascending order; the values are not changed. q is clamped to [0, 1];
// n of 0 or less gives 0 without reading.
double quantileRel(int n, const double* values, double q);

#endif

// Oracle's NUMBER in its variable-length external form (VARNUM): a length byte, an exponent
// byte and base-100 mantissa digits, negative numbers complemented and ended by the byte 102.
#pragma once

#include "oracle/OracleValue.h"

#include <QByteArray>

// A whole number that fits 64 bits becomes an Integer value, a number of up to 15 significant
// digits a Float, a longer one a Decimal of its exact text; malformed bytes give Null.
TOracleValue DecodeVarnum(const unsigned char* bytes);

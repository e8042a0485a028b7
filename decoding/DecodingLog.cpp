/*
 * Defines the single category object behind the header's declaration, named corvane.decoding.
 */
#include "decoding/DecodingLog.h"

Q_LOGGING_CATEGORY(lcDecoding, "corvane.decoding")

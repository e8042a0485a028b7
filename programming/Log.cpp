/*
 * Defines the logging category once; the header only declares it.
 */
#include "programming/Log.h"

Q_LOGGING_CATEGORY(lcProgramming, "corvane.programming")

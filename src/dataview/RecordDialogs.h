#pragma once

// The record dialogs that the record tree opens, in one include.

#include "dataview/AddPatient.h"
#include "dataview/LostForm.h"
#include "dataview/LostVisit.h"
#include "dataview/NextMesg.h"
#include "dataview/PrintForm.h"
#include "dataview/SaveForm.h"
#include "dataview/UnmarkForm.h"
#include "dataview/VisitForm.h"

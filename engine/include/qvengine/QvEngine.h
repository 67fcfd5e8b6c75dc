// The engine's object interface in one include.
#pragma once

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArcSupportInfo.h"
#include "qvengine/QvArchive.h"
#include "qvengine/QvArchiveDelegate.h"
#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvDate.h"
#include "qvengine/QvDynamicContainer.h"
#include "qvengine/QvEngineAlerts.h"
#include "qvengine/QvEngineShutdown.h"
#include "qvengine/QvErrorDescription.h"
#include "qvengine/QvExport.h"
#include "qvengine/QvFileDetails.h"
#include "qvengine/QvUnzipFiles.h"

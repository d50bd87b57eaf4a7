#pragma once

#include <QString>

// The viewer kind of a media type ("png", "pdf", ...): "CRF" for page images,
// "PDF", "DCM", "IMG" for other pictures, "AV" for anything else; empty for
// an empty type.
QString mediaDisplayType(const QString &type);

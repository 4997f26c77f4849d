// Which road started an attachment run: a send (size threshold, zip offer, "/outlook") or the mail
// list's "Optimize with Trimora" on a selected mail (no threshold, never zipped,
// "/outlookEnhancedIntegration").
#pragma once

enum PipelineMode : int { PipelineSend = 0, PipelineSelectedMail = 1 };

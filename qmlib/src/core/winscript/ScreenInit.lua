-- The dialog framework: the constants dialog files use, the functions with which a dialog file
-- describes windows, and the waits with which dialog code receives window messages and closes
-- modal windows. Run once into the window script's state when the script is made.

LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kGeneric = 0
kCloseWindow = 1
kDefaultAction = 2
kButtonPress = 3
kPressAnyKey = 4
kQuitNow = 5
kModalClosed = 6
kTextEditChanged = 7
kCommandOnly = 8
kSliderValChanged = 9
kSliderMouseUp = 10
kSliderPageUp = 11
kSliderPageDown = 12
kUserMessageBase = 1000

gReturnValue = nil

kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0

function Color( r, g, b, a )
	if not a then a = 255 end
	return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor( r, g, b, a )
	if not a then a = 1 end
	return { r, g, b, a }
end

function Push( window )
	table.insert( gParent, 1, window )
end

function Pop()
	table.remove( gParent, 1 )
end

function DoWindow( window )
	window.beginGroup = gBeginGroup
	gBeginGroup = 0
	-- A window of a type that creates nothing has no commands to run: they would rename and
	-- fill the window it was meant to go into.
	if GenericCreate( window ) then
		MakeDialog( window )
		PopWindow()
	end
end

function DoDialogCommand( i, cmd )
	cmd()
end

function MakeDialog( dialogcommands )
	local style = gCurrentDefaultStyle
	if dialogcommands.name and dialogcommands.name ~= "" then
		SetWindowName( dialogcommands.name )
	end
	table.foreachi( dialogcommands, DoDialogCommand )
	typename = dialogcommands.typename
	gCurrentDefaultStyle = style
	if typename then
		PostCreate( dialogcommands, typename )
	end
end

function Creating( type, table )
end

function SetBeginGroup( style )
	gBeginGroup = 1
end

function BeginGroup()
	return function() SetBeginGroup() end
end

function GetTag( tab, tag, ... )
	local value = tab[ tag ]
	if value then return value end
	if not arg[ 1 ] then
		return GetTag( gCurrentDefaultStyle, tag, true )
	end
	if tab.parent then
		return GetTag( tab.parent, tag, true )
	end
	return nil
end

function SetDefaultStyle( style )
	gCurrentDefaultStyle = style
end

function SetStyle( style )
	return function() SetDefaultStyle( style ) end
end

function AppendStyle( style )
	return function()
		style.parent = gCurrentDefaultStyle
		SetDefaultStyle( style )
	end
end

function SetFocus( name )
	RealSetFocus( name )
end

function SetDefault( default )
	return function() end
end

function DistributeX( number )
	d = {}
	divisor = number + 1
	for i = 1, number do
		d[ i ] = i / divisor * gDialogWidth
	end
	return d
end

function DistributeY( number )
	local result = {}
	for i = 1, number do
		result[ i ] = i / ( number + 1 ) * gDialogHeight
	end
	return result
end

function WaitForCloseMessage( id )
	while true do
		local message = WaitForMessage()
		if message then
			gLastMessage = message
			if message.type == kModalClosed then
				if message.name == id then return end
				gClosedWindows[ message.name ] = true
			end
		end
		if gClosedWindows[ id ] then
			gClosedWindows[ id ] = nil
			return
		end
	end
end

-- Runs a screen's script into the modal window just pushed with its id. True when the script
-- ran and made a window; otherwise false and the error text.
function FillScreen( fileToRead, id )
	local ran, err = pcall( ReadFile, fileToRead )
	if ran and CountModalChildren( id ) == 0 then
		ran, err = false, "assets/" .. fileToRead .. ": the script made no window"
	end
	return ran, err
end

-- Opens a screen: its modal window's id, or nil and the error text when its script fails. The
-- failed screen's window goes and the error dialog says why, so the caller can go on.
function OpenScreen( fileToRead )
	local id = PushModal( fileToRead )
	local opened, err = FillScreen( fileToRead, id )
	if not opened then
		PopModal( id )
		ShowScreenError( fileToRead, err )
		return nil, err
	end
	DoFitToChildren()
	return id
end

-- The script of the dialog that reports errors (a game sets its own); without one, or when it
-- fails too, the built-in message below.
gErrorDialogScript = gErrorDialogScript or ""

function ShowScreenError( fileToRead, err )
	-- Control bytes of a file that is no script stay out of the log and the dialog.
	err = string.gsub( tostring( err ), "%c", "?" )
	LogFailure( "The screen " .. fileToRead .. " could not open: " .. err )
	-- The error text is shown as it stands: a '<' or a backslash in it starts no markup.
	local text = string.gsub( err, "[\\<]", "\\%0" )
	local t = { gErrorDialogScript, title = "#This screen could not open", body = "#" .. text }
	if gErrorDialogScript == "" then ShowBuiltInMessage( t ) else DisplayDialog( t ) end
end

function ShowBuiltInMessage( t )
	local id = PushModal( "builtinmessage" )
	BuiltInMessage( t )
	DoFitToChildren()
	WaitForCloseMessage( id )
	gReturnValue = nil
end

-- A message with one button, made of plain windows only, for when no dialog script can open.
-- Its texts are white in the default style's typeface, as nothing is drawn behind them.
function BuiltInMessage( t )
	local typeface = ( GetTag( {}, "font" ) or {} )[ 1 ]
	local function Look( size ) return { typeface, size, FColor( 1, 1, 1 ) } end
	MakeDialog {
		Window { name = "builtinmessage", x = 150, y = 180, w = 500, h = 240,
			Text { name = "title", x = 10, y = 10, w = 480, h = 40, label = t.title or "#", flags = kHAlignCenter, font = Look( 24 ) },
			Text { name = "body", x = 10, y = 60, w = 480, h = 120, label = t.body or "#", flags = kHAlignCenter, font = Look( 18 ) },
			Button { name = "ok", x = 190, y = 190, w = 120, h = 40, close = true, default = true, cancel = true,
				Text { x = 0, y = 0, w = 120, h = 40, label = "#OK", flags = kHAlignCenter + kVAlignCenter, font = Look( 24 ) } } } }
end

function DoModal( fileToRead )
	local id, err = OpenScreen( fileToRead )
	if not id then return nil, err end
	WaitForCloseMessage( id )
	local result = gReturnValue
	gReturnValue = nil
	return result
end

function DoMainWindow( fileToRead )
	local id = OpenScreen( fileToRead )
	if not id then return end
	local depth = GetWindowDepth()
	while true do
		local message = WaitForMessage()
		if message then
			gLastMessage = message
			if GetWindowDepth() < depth then return end
		end
	end
end

function ModalReturn( value )
	gReturnValue = value
end

function DisplaySplash( splashMovie, splashGraphic, time )
	local id = PushModal( "DisplaySplash" )
	local translate = GetTag( {}, "translate" ) or false
	local allowInput = GetTag( {}, "allowInput" ) or false
	local disableAbort = GetTag( {}, "disableAbort" ) or false
	inMovie = StartMovie( splashMovie, translate, allowInput )
	local endTime = GetTimer() + time
	if not inMovie then
		local overlay = GetTag( {}, "splashoverlay" ) or Group( {} )
		if not splashGraphic then
			PopModal( id )
			return
		end
		MakeDialog( {
			Bitmap { name = "splashimage", image = splashGraphic, autoscale = true, overlay }
		} )
		UpdateWindow()
		Pause( 50 )
		UpdateWindow()
		Pause( 50 )
	end
	if inMovie or ImageLoaded( "splashimage" ) then
		while true do
			local message = WaitForMessage( 1 )
			if not inMovie and endTime < GetTimer() then break end
			if message then
				if message.type == kCloseWindow then break end
				if message.type == kModalClosed then
					if message.name == id then break end
					gClosedWindows[ message.name ] = true
				end
				if not disableAbort and message.type == kPressAnyKey then break end
			end
			if inMovie and not IsMoviePlaying() then break end
		end
	end
	if inMovie then StopMovie() end
	PopModal( id )
end

function FlushMessages()
	while HandleGetMessage( 1 ) do
	end
	gCommandQueue = {}
	gMessageQueue = {}
end

function WaitForMessage( delay, deferQueue )
	if not deferQueue and table.getn( gMessageQueue ) > 0 then
		message = table.remove( gMessageQueue )
		return message
	end
	local message, command = HandleGetMessage( delay )
	if command then
		gYieldResult = command()
	elseif table.getn( gCommandQueue ) > 0 then
		local queued = table.remove( gCommandQueue )
		gYieldResult = queued()
	end
	return message
end

function Yield()
	return coroutine.yield()
end

function ReadFile( fileToRead )
	return dofile( "assets/" .. fileToRead )
end

function CloseWindow( param )
	PostMessage( CreateCloseMessage() )
	if param then ModalReturn( param ) end
end

function CustomCreator( s )
end

function GetString( id, p1, p2, p3, p4, p5 )
	return _GetString( id, p1 or "", p2 or "", p3 or "", p4 or "", p5 or "" )
end

function SetBitmap( name, image, scale )
	_SetBitmap( name, image, scale or 1 )
end

function PopModal( r )
	DoPopModal( r )
end

function SwapToModal( name )
	ClearModalChildren()
	ReadFile( name )
	DoFitToChildren()
end

function DisplayDialog( t )
	local script = t[ 1 ]
	if not script or script == "" then
		DebugOut( "DisplayDialog called with empty script; aborting" )
		return
	end
	local id = PushModal( script )
	gDialogTable = t
	local opened, err = FillScreen( script, id )
	if not opened then
		LogFailure( "The dialog " .. script .. " could not open: " .. string.gsub( tostring( err ), "%c", "?" ) )
		ClearModalChildren()
		BuiltInMessage( t )
		DoFitToChildren()
	end
	WaitForCloseMessage( id )
	local result = gReturnValue
	gReturnValue = nil
	return result
end

function SelectLayer( layer )
	return function() DoSelectLayer( layer ) end
end

function Group( t )
	return function() MakeDialog( t ) end
end

function FitToChildren()
	return function() DoFitToChildren() end
end

function Pause( time, waitForKey )
	waitForKey = waitForKey or false
	local endTime = GetTimer() + time
	while GetTimer() < endTime do
		local message = WaitForMessage( endTime - GetTimer(), true )
		if message then
			if waitForKey and message.type == kPressAnyKey then return end
			table.insert( gMessageQueue, message )
		end
	end
end

function SetState( key, value )
	if value == true then value = 1 elseif value == false then value = 0 end
	_SetState( tostring( key ), tostring( value ) )
end

function RegisterHotkey( hotkey, buttonName )
	if hotkey and buttonName then
		_RegisterHotkey( hotkey, buttonName )
	end
end

gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
